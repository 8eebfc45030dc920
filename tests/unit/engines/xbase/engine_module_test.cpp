// The shipped SDE61.DLL, loaded by name the way the table component loads it: every entry point is
// there and reads a table.
#include "xbase_test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace vorn::xbase_test {
namespace {

// Loads the engine module at run time, looks up ten entry points by name and reads one table
// through those pointers alone. The function types come from the header through decltype, so each
// call matches its declaration. Library owns the module handle and must outlive every pointer
// taken from it.
struct Library {
    // RTLD_NOW resolves the module's undefined functions at load time, so a missing one fails here
    // and not at a later call. RTLD_LOCAL keeps its symbols out of the lookup for other modules.
    void* handle = ::dlopen(VORN_SDE61_MODULE, RTLD_NOW | RTLD_LOCAL);
    ~Library() {
        if (handle) ::dlclose(handle);
    }
    // Yields null for a name the module does not export; the caller has to check before calling.
    template <typename F> F* bind(const char* name) { return reinterpret_cast<F*>(::dlsym(handle, name)); }
};

TEST(EngineModule, LoadsAndServesATableThroughItsEntryPoints) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    auto version = lib.bind<decltype(sde_version)>("sde_version");
    auto result_text = lib.bind<decltype(sde_result_text)>("sde_result_text");
    auto open = lib.bind<decltype(sde_open)>("sde_open");
    auto close = lib.bind<decltype(sde_close)>("sde_close");
    auto table_info = lib.bind<decltype(sde_get_table_info)>("sde_get_table_info");
    auto field_info = lib.bind<decltype(sde_get_field_info)>("sde_get_field_info");
    auto first = lib.bind<decltype(sde_first)>("sde_first");
    auto bytes = lib.bind<decltype(sde_get_field_bytes)>("sde_get_field_bytes");
    auto text = lib.bind<decltype(sde_get_field_text)>("sde_get_field_text");
    auto tag_info = lib.bind<decltype(sde_get_tag_info)>("sde_get_tag_info");
    // Covers all ten pointers before the first call, since calling a null one would crash the test
    // run.
    ASSERT_TRUE(version && result_text && open && close && table_info && field_info && first && bytes &&
                text && tag_info);
    EXPECT_EQ(version(), uint32_t{SDE61_VERSION});

    TempDir dir;
    test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(control_table({"/srv/vorn/updates"})));
    sde_table* table = nullptr;
    ASSERT_EQ(open((dir / "CONTROL.DBF").c_str(), SDE_OPEN_SHARED_READ, &table), SDE_OK);
    ASSERT_EQ(first(table, nullptr), SDE_OK);
    char buffer[256];
    uint32_t length = 0;
    EXPECT_EQ(text(table, 1, buffer, sizeof buffer, &length), SDE_OK);
    EXPECT_STREQ(buffer, "/srv/vorn/updates");
    // Must come before lib goes out of scope, because that unloads the code behind this pointer.
    close(table);
    EXPECT_STREQ(result_text(SDE_ERR_INDEX), "invalid index file or tag");
}

} // namespace
} // namespace vorn::xbase_test

// The engine library as the pack loads it: by plain name, every entry point bound or nothing held,
// loaded at most once, unloaded at the pack's end, never called after that.
#include "table_test_support.h"

#include "pack_engine.h"
#include "sdelibrary.h"

#include "xbase_writer/dbf_writer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace vorn::table_test {
namespace {

// Whether the system has a library of that name loaded in the process now.
bool residentByPlainName(const char* name) {
    void* h = ::dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (h) ::dlclose(h);
    return h != nullptr;
}

TEST(EngineLibrary, AMissingLibraryOrEntryPointIsOneFailureAndHoldsNothing) {
    for (const char* name : {"VORN-NO-SUCH-ENGINE.DLL", VORN_SDE61_INCOMPLETE}) {
        table::SdeLibrary lib(name);
        EXPECT_FALSE(lib.load()) << name;
        EXPECT_FALSE(lib.isLoaded()) << name;
        EXPECT_EQ(lib.api().open, nullptr) << name;
    }
    EXPECT_FALSE(residentByPlainName(VORN_SDE61_INCOMPLETE)) << "the failed load kept the library";
}

TEST(EnginePack, InitializationLoadsNothingTheTableLoadsItAndFinalizationUnloadsIt) {
    ASSERT_FALSE(residentByPlainName(table::EngineLibraryName));
    table::packUnit.initialization();
    ASSERT_NE(table::engine(), nullptr);
    EXPECT_FALSE(table::engine()->isLoaded());
    EXPECT_FALSE(residentByPlainName(table::EngineLibraryName));

    {
        table::TApolloTable ctl(nullptr);
        ctl.loaded(); // as when the dialog's description has been read
        EXPECT_TRUE(table::engine()->isLoaded());
        EXPECT_TRUE(residentByPlainName(table::EngineLibraryName));
    }
    // The component's own end leaves the engine loaded.
    EXPECT_TRUE(table::engine()->isLoaded());

    table::packUnit.finalization();
    EXPECT_EQ(table::engine(), nullptr);
    EXPECT_FALSE(residentByPlainName(table::EngineLibraryName));
}

TEST(EnginePack, NothingReachesTheEngineAfterItsUnload) {
    TempCurrentDir dir;
    test::DbfTable t;
    t.fields = {{"UPDDIR", 'C', 40}};
    t.records = {{{"/upd"}}};
    test::write_bytes(dir / "CONTROL.DBF", test::dbf_bytes(t));

    table::packUnit.initialization();
    auto ctl = controlTableComponent();
    ctl->open();
    table::packUnit.finalization();
    // A table left open past the unload is taken down without calling the engine.
    EXPECT_NO_FATAL_FAILURE(ctl.reset());

    table::packUnit.initialization();
    table::TApolloTable unloaded(nullptr);
    unloaded.setTableName("CONTROL.DBF");
    try {
        unloaded.open();
        ADD_FAILURE() << "opened without an engine";
    } catch (const table::EApolloError& e) {
        EXPECT_EQ(e.message(), "Unable to load required Apollo DLL: SDE61.DLL");
    }
    EXPECT_FALSE(unloaded.active());
    table::packUnit.finalization();
}

} // namespace
} // namespace vorn::table_test

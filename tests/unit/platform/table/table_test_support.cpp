/*
 * Gives table tests a named component over the loaded engine and turns one field read into a plain
 * result, so failures can be compared like values. Keep a PackForTest alive around both, since its
 * end unloads the engine.
 */
#include "table_test_support.h"

#include "pack_engine.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>
#include <stdlib.h>

namespace vorn::table_test {

QByteArray TempCurrentDir::prefix() const {
    return QByteArray::fromStdString(path().string()) + '/';
}

PackForTest::PackForTest() {
    table::packUnit.initialization();
}

PackForTest::~PackForTest() {
    table::packUnit.finalization();
}

std::unique_ptr<table::TApolloTable> controlTableComponent(const QString& tableName) {
    auto t = std::make_unique<table::TApolloTable>(nullptr);
    t->setName("ctl");
    t->setTableName(tableName);
    // A failed load marks the test failed but does not stop it; the component is still returned.
    EXPECT_TRUE(table::engine() && table::engine()->load()) << "SDE61.DLL not found beside the test";
    return t;
}

ReadResult readField(table::TApolloTable& table, const QString& field) {
    ReadResult r;
    try {
        table.open();
        // Entered only once open has succeeded, so a failed open skips this close and goes
        // straight to the outer handler.
        try {
            table.first();
            r.value = table.fieldByName(field)->asString();
        } catch (...) {
            table.close();
            throw;
        }
        table.close();
    } catch (const rtl::Exception& e) {
        r.errorClass = QString::fromLatin1(e.className());
        r.errorText = e.message();
    }
    // Asked of the table itself after success or a caught error; other exception types leave
    // before this.
    r.closedAfter = !table.active();
    return r;
}

} // namespace vorn::table_test

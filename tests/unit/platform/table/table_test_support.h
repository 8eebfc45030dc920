// What the table component's tests share: a private current folder, the pack's engine for the
// test, and a read of a table the way the update dialog reads it.
#pragma once

#include "temp_folder/temp_folder.h"
#include "vorn/table/apollopack.h"
#include "vorn/table/apollotable.h"

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

namespace vorn::table_test {

// A new empty folder made the current one; the previous current folder comes back at the end.
class TempCurrentDir : public test::CurrentTempFolder {
public:
    // The folder's name as the component sees it, with the separator.
    QByteArray prefix() const;
};

// Runs the pack's initialization, and its finalization at the end (which unloads the engine).
class PackForTest {
public:
    PackForTest();
    ~PackForTest();
};

// The component "ctl" as the dialog stores it: CONTROL.DBF, closed, engine loaded.
std::unique_ptr<table::TApolloTable> controlTableComponent(const QString& tableName = "CONTROL.DBF");

// What a read of one field gives: the text, or the failure's class name and text.
struct ReadResult {
    std::optional<QByteArray> value;
    QString errorClass, errorText;
    bool closedAfter = false;
};
// Open, first record, the field by name, its value, close; the table is closed on every path.
ReadResult readField(table::TApolloTable& table, const QString& field = "upddir");

} // namespace vorn::table_test

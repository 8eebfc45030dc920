#pragma once
// Where the table component looks for its table file.
#include <QByteArray>
#include <QString>
#include <optional>

namespace vorn::table {

// The current folder as the system reports it now, with a separator appended unless it ends in one,
// followed by the table name; ".DBF" is added to a name without an extension.
QByteArray tableFullName(const QString& tableName);

// The file to open for fullName: the name itself when it is a file (a folder does not count), else
// the one file in its folder whose name differs only in letter case, when there is exactly one.
std::optional<QByteArray> locateTableFile(const QByteArray& fullName);

} // namespace vorn::table

#pragma once
// The folder an extraction writes under: made absolute, created when asked, and proved writable.
#include <QString>

namespace vorn::archive {

// Refuses a folder that begins with a drive letter and a colon; makes `folder` absolute against the
// current folder, creates it with its missing parents when `create` is set, and requires that it is
// a folder that accepts a new file. On success `absolute` holds the folder; otherwise `error` says
// what failed.
bool prepareBaseFolder(const QString& folder, bool create, QString& absolute, QString& error);

} // namespace vorn::archive

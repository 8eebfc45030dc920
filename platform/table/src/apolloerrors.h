#pragma once
// The table component's failures and their texts: every engine result becomes a message here. The
// failures are raised as EApolloError (apollotable.h).
#include "sde61.h"

#include <QByteArray>
#include <QString>

namespace vorn::table {

QString engineLoadFailedText();
// No file of the full name: two lines, broken by a lone carriage return.
QString tableMissingText(const QByteArray& fullName);
QString tableUnopenableText(const QByteArray& fullName);
QString invalidIndexText();

// The failure of an engine open of fullName that gave `result`.
[[noreturn]] void raiseOpenFailure(sde_result result, const QByteArray& fullName);

} // namespace vorn::table

/*
 * Words the table component's failures and picks the exception text for an open that failed. File
 * names arrive as bytes and are decoded for the message.
 */
#include "apolloerrors.h"

#include "vorn/table/apollopack.h"
#include "vorn/table/apollotable.h"

#include <QFile>

namespace vorn::table {

QString engineLoadFailedText() {
    return QStringLiteral("Unable to load required Apollo DLL: ") + QLatin1String(EngineLibraryName);
}

QString tableMissingText(const QByteArray& fullName) {
    return QStringLiteral("Table, file or directory does not exist.\rFile: ") + QFile::decodeName(fullName);
}

QString tableUnopenableText(const QByteArray& fullName) {
    return QStringLiteral("Unable to open table: ") + QFile::decodeName(fullName);
}

QString invalidIndexText() {
    return QStringLiteral("Invalid Index File or Tag");
}

void raiseOpenFailure(sde_result result, const QByteArray& fullName) {
    // Only an index failure has its own text. An open that reports SDE_OK but gives no table ends
    // in the general one below.
    if (result == SDE_ERR_INDEX) throw EApolloError(invalidIndexText());
    // Whatever else kept the engine from giving an open table.
    throw EApolloError(tableUnopenableText(fullName));
}

} // namespace vorn::table

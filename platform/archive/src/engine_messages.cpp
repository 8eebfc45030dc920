/*
 * Turns the engine's result codes into sentences through DZ_ResultText and adds the engine's own
 * detail in parentheses where there is one.
 */
#include "engine_messages.h"

#include "delzip.h"

namespace vorn::archive {

QString extractionFailedText(const QString& archive, int32_t result, const char* detail) {
    QString text =
        QStringLiteral("Extracting %1 failed: %2").arg(archive, QString::fromUtf8(DZ_ResultText(result)));
    if (detail && *detail) text += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail));
    return text + QLatin1Char('.');
}

QString failedEntriesText(const QString& archive, uint64_t failed, const std::vector<FailedEntry>& entries) {
    QString text = failed == 1
                       ? QStringLiteral("1 entry of %1 could not be extracted:").arg(archive)
                       : QStringLiteral("%1 entries of %2 could not be extracted:").arg(failed).arg(archive);
    // The list may be shorter than the count, so both its size and the limit bound the loop.
    for (std::size_t i = 0; i < entries.size() && i < failedEntriesShown; ++i) {
        const FailedEntry& e = entries[i];
        text += QStringLiteral("\n%1: %2").arg(e.name, QString::fromUtf8(DZ_ResultText(e.code)));
        if (!e.detail.isEmpty()) text += QStringLiteral(" (%1)").arg(e.detail);
    }
    // The rest is taken from the full count, not from the list: with 8 failed and a limit of 5,
    // the last line says 3 more.
    if (failed > failedEntriesShown)
        text += QStringLiteral("\nand %1 more.").arg(failed - failedEntriesShown);
    return text;
}

} // namespace vorn::archive

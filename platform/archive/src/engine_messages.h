#pragma once
// The one place where the zip engine's results become the component's messages.
#include <QString>
#include <cstdint>
#include <vector>

namespace vorn::archive {

struct FailedEntry {
    QString name;
    int code = 0;
    QString detail;
};

// Entries named in the failed-entries message; the count covers the rest.
inline constexpr std::size_t failedEntriesShown = 5;

// A failure of the whole extraction of `archive`, with the engine's line of detail.
QString extractionFailedText(const QString& archive, int32_t result, const char* detail);

// The failed entries after an extraction: how many, and the first few with their reasons.
QString failedEntriesText(const QString& archive, uint64_t failed, const std::vector<FailedEntry>& entries);

} // namespace vorn::archive

/*
 * Fills a pattern in one left-to-right pass: "%s: %s" with "Orders" and "a%s" gives "Orders: a%s".
 */
#include "vorn/data/dbconsts.h"

namespace vorn::data {

QString format(const char* pattern, std::initializer_list<QString> args) {
    const QString p = QString::fromLatin1(pattern);
    QString out;
    auto next = args.begin();
    for (qsizetype i = 0; i < p.size(); ++i) {
        // Once the arguments run out, "%s" is copied as plain text; surplus arguments are ignored.
        if (p[i] == QLatin1Char('%') && i + 1 < p.size() && p[i + 1] == QLatin1Char('s') &&
            next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += p[i];
        }
    }
    return out;
}

} // namespace vorn::data

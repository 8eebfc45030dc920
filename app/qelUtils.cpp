/*
 * Holds the two name tables and blanks them in the unit's finalization, once its counter returns
 * true.
 */
#include "qelUtils.h"

namespace qelUtils {

// Slot 0 is a blank filler, so Sunday is 1 and Saturday 7, whereas MonthNames starts with January
// at 0.
std::array<std::string_view, 8> DayNames = {"    ",      "Sunday",   "Monday", "Tuesday",
                                            "Wednesday", "Thursday", "Friday", "Saturday"};
std::array<std::string_view, 12> MonthNames = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};

namespace {
vorn::rtl::InitCounter counter;

void initialization() {
    counter.initialization();
}

void finalization() {
    if (!counter.finalization()) return;
    for (auto& name : MonthNames)
        name = {};
    for (auto& name : DayNames)
        name = {};
}
} // namespace

const vorn::rtl::Unit unit{"qelUtils", initialization, finalization};

} // namespace qelUtils

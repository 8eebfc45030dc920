// The weekday and month name tables of the utility unit, and when its finalization empties them.
#include "qelUtils.h"

#include <gtest/gtest.h>

namespace {

using qelUtils::DayNames;
using qelUtils::MonthNames;

const std::array<std::string_view, 8> days = {"    ",      "Sunday",   "Monday", "Tuesday",
                                              "Wednesday", "Thursday", "Friday", "Saturday"};
const std::array<std::string_view, 12> months = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

bool allEmpty() {
    for (auto name : DayNames)
        if (!name.empty()) return false;
    for (auto name : MonthNames)
        if (!name.empty()) return false;
    return true;
}

// Constant data of the program, in place before any step has run.
TEST(NameTables, HoldTheEnglishNamesFromTheStart) {
    ASSERT_EQ(DayNames.size(), 8u);
    EXPECT_EQ(DayNames[0], "    ");
    EXPECT_EQ(DayNames[0].size(), 4u);
    EXPECT_EQ(DayNames[1], "Sunday");
    EXPECT_EQ(DayNames[7], "Saturday");
    EXPECT_EQ(DayNames, days);
    ASSERT_EQ(MonthNames.size(), 12u);
    EXPECT_EQ(MonthNames.front(), "January");
    EXPECT_EQ(MonthNames.back(), "December");
    EXPECT_EQ(MonthNames, months);
}

TEST(NameTables, FinalizationWithoutInitializationLeavesThem) {
    qelUtils::unit.finalization(); // counter 0 -> 1
    EXPECT_EQ(DayNames, days);
    EXPECT_EQ(MonthNames, months);
    qelUtils::unit.initialization(); // back to 0 for the tests after this one
}

TEST(NameTables, FinalizationAfterInitializationEmptiesEveryEntry) {
    qelUtils::unit.initialization();
    EXPECT_EQ(DayNames, days) << "the initialization only counts";
    qelUtils::unit.finalization();
    EXPECT_TRUE(allEmpty());
}

} // namespace

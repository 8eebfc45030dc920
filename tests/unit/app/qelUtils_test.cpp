// The weekday and month name tables of the utility unit, and when its finalization empties them.
#include "qelUtils.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using qelUtils::DayNames;
using qelUtils::MonthNames;

// Each test puts the tables back as it found them, so the tests hold in any order.
class NameTables : public testing::Test {
protected:
    void TearDown() override {
        DayNames = days_;
        MonthNames = months_;
    }
    bool unchanged() const { return DayNames == days_ && MonthNames == months_; }

private:
    const decltype(DayNames) days_ = DayNames;
    const decltype(MonthNames) months_ = MonthNames;
};

bool allEmpty() {
    auto empty = [](std::string_view name) { return name.empty(); };
    return std::ranges::all_of(DayNames, empty) && std::ranges::all_of(MonthNames, empty);
}

// Constant data of the program, in place before any step has run: index 0 of the weekdays is four
// blanks, Sunday comes first.
TEST_F(NameTables, HoldTheEnglishNamesFromTheStart) {
    const decltype(DayNames) days = {"    ",      "Sunday",   "Monday", "Tuesday",
                                     "Wednesday", "Thursday", "Friday", "Saturday"};
    const decltype(MonthNames) months = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    EXPECT_EQ(DayNames, days);
    EXPECT_EQ(MonthNames, months);
}

TEST_F(NameTables, FinalizationWithoutInitializationLeavesThem) {
    qelUtils::unit.finalization(); // counter 0 -> 1
    EXPECT_TRUE(unchanged());
    qelUtils::unit.initialization(); // back to 0
}

TEST_F(NameTables, FinalizationAfterInitializationEmptiesEveryEntry) {
    qelUtils::unit.initialization();
    EXPECT_TRUE(unchanged()) << "the initialization only counts";
    qelUtils::unit.finalization();
    EXPECT_TRUE(allEmpty());
}

} // namespace

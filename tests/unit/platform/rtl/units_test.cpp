// Unit initialization and finalization: order, counting off, and the counters of our own units.
#include "unit_log.h"

using namespace testunits;
using namespace vorn::rtl;
using Log = std::vector<std::string>;

namespace {

// B and C each lack one step, to show that a missing step is passed over while its unit still
// counts.
const Unit table[] = {
    {"A", init<'A'>, fini<'A'>},
    {"B", nullptr, fini<'B'>}, // no initialization of its own
    {"C", init<'C'>, nullptr}, // no finalization of its own
    {"D", init<'D'>, fini<'D'>},
};

TEST_F(RtlTest, InitializesInOrderAndFinalizesInExactReverse) {
    initUnits(table);
    EXPECT_EQ(steps, (Log{"init A", "init C", "init D"}));
    // Four, not three: B counts as initialized although it had nothing to run.
    EXPECT_EQ(initializedUnitCount(), 4);
    steps.clear();
    EXPECT_FALSE(finalizeUnits().failed);
    // C leaves no line but is counted off like the rest, which brings the count to 0.
    EXPECT_EQ(steps, (Log{"fini D", "fini B", "fini A"}));
    EXPECT_EQ(initializedUnitCount(), 0);
}

// Asks once more by both ways in, directly and through the end steps; neither may repeat a
// finalization.
TEST_F(RtlTest, EachFinalizationRunsOnceEvenWhenAskedAgain) {
    initUnits(table);
    finalizeUnits();
    steps.clear();
    finalizeUnits();
    runEndSteps();
    EXPECT_TRUE(steps.empty());
}

// A step that finalizes again from inside finalization (as a done step run twice would) finds its
// own unit counted off already.
void finiReenters() {
    steps.push_back("fini R");
    finalizeUnits();
}

TEST_F(RtlTest, StepIsCountedOffBeforeItRuns) {
    // The inner call made by R runs A, and the outer one then finds nothing left. Were R counted
    // off only after its step, it would call itself without end.
    const Unit reentrant[] = {
        {"A", nullptr, fini<'A'>}, {"R", nullptr, finiReenters}, {"Z", nullptr, fini<'Z'>}};
    initUnits(reentrant);
    finalizeUnits();
    EXPECT_EQ(steps, (Log{"fini Z", "fini R", "fini A"}));
}

TEST_F(RtlTest, UnitWhoseInitializationRaisedIsStillFinalizedAndLaterOnesAreNot) {
    const Unit failing[] = {
        {"A", init<'A'>, fini<'A'>}, {"X", initRaises<'X'>, fini<'X'>}, {"Z", init<'Z'>, fini<'Z'>}};
    EXPECT_THROW(initUnits(failing), ETestError);
    // A and X: a unit is counted before its initialization runs, so X is finalized even though it
    // raised, and Z, never reached, is not.
    EXPECT_EQ(initializedUnitCount(), 2);
    steps.clear();
    finalizeUnits();
    EXPECT_EQ(steps, (Log{"fini X", "fini A"}));
}

// Y and X both raise, one after the other, and A still runs. The failure comes back in the result
// instead of as an exception.
TEST_F(RtlTest, FinalizationThatRaisesDoesNotStopTheOthers) {
    const Unit failing[] = {
        {"A", nullptr, fini<'A'>}, {"X", nullptr, finiRaises<'X'>}, {"Y", nullptr, finiRaises<'Y'>}};
    initUnits(failing);
    const FinalizeResult result = finalizeUnits();
    EXPECT_TRUE(result.failed);
    EXPECT_NE(result.address, nullptr);
    EXPECT_EQ(steps, (Log{"fini Y", "fini X", "fini A"}));
}

// The counter of a unit of our own: zero at the start, -1 after its initialization.
struct CounterCase {
    const char* name;
    int initializations, finalizations;
    // What the last finalization returned; results of earlier ones are not checked.
    bool releasedAtLast;
    int value;
};

void PrintTo(const CounterCase& c, std::ostream* os) {
    *os << c.name;
}

class InitCounterTest : public ::testing::TestWithParam<CounterCase> {};

// Each initialization takes one off and each finalization adds one. Two initializations and one
// finalization go 0, -1, -2, -1, so nothing is released; a finalization alone ends at 1, which is
// not zero either.
TEST_P(InitCounterTest, ReleasesOnlyWhenBackAtZero) {
    const CounterCase& c = GetParam();
    InitCounter counter;
    for (int i = 0; i < c.initializations; ++i)
        counter.initialization();
    bool released = false;
    for (int i = 0; i < c.finalizations; ++i)
        released = counter.finalization();
    EXPECT_EQ(released, c.releasedAtLast);
    EXPECT_EQ(counter.value(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Counter, InitCounterTest,
                         ::testing::Values(CounterCase{"InitThenFini", 1, 1, true, 0},
                                           CounterCase{"FiniWithoutInit", 0, 1, false, 1},
                                           CounterCase{"TwoInitsOneFini", 2, 1, false, -1},
                                           CounterCase{"TwoInitsTwoFinis", 2, 2, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

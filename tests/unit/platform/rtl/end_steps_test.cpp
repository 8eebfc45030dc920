// The end of a run: exit procedures, the halt's order, and the exit codes 1 and 217 with their reports.
#include "unit_log.h"

#include <QRegularExpression>

using namespace testunits;
using namespace vorn::rtl;
using Log = std::vector<std::string>;

namespace {

// Both units have both steps, so a full run down shows as fini B, then fini A.
const Unit twoUnits[] = {{"A", init<'A'>, fini<'A'>}, {"B", init<'B'>, fini<'B'>}};

TEST_F(RtlTest, ExitProceduresRunLastRegisteredFirstThenUnitsInReverse) {
    initUnits(twoUnits);
    addExitProc([] { steps.push_back("exit 1"); });
    addExitProc([] {
        steps.push_back("exit 2");
        // Registered while the others run: runs next, as the last one registered.
        addExitProc([] { steps.push_back("exit 3"); });
    });
    // Drops the two init lines, so the comparison below sees end steps only.
    steps.clear();
    EXPECT_EQ(runEndSteps(), 0);
    EXPECT_EQ(steps, (Log{"exit 2", "exit 3", "exit 1", "fini B", "fini A"}));
    EXPECT_TRUE(boxes.empty());
    // A second call must find nothing left, neither exit procedures nor units.
    steps.clear();
    runEndSteps();
    EXPECT_TRUE(steps.empty()) << "each end step is taken off before it runs";
}

TEST_F(RtlTest, ExceptionOutOfStartUpGivesApplicationErrorThenRemainingEndSteps) {
    initUnits(twoUnits);
    addExitProc([] { steps.push_back("exit"); });
    steps.clear();
    // Holds the exception beyond its handler, the way a last catch around start-up would hand it
    // on.
    std::exception_ptr e;
    try {
        throw ETestError(QStringLiteral("Unable to open table: CONTROL.DBF"));
    } catch (...) {
        e = std::current_exception();
    }
    // One call does three things checked below: it shows the report, runs the end steps still due
    // and returns the exit code.
    EXPECT_EQ(lastResort(e), 1);
    EXPECT_EQ(exitCode(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QStringLiteral("Application Error"));
    // Class, module, address, then the message with its full stop.
    static const QRegularExpression form(
        QStringLiteral("^Exception ETestError in module (\\S+) at ([0-9A-F]{8})\\.\\n"
                       "Unable to open table: CONTROL\\.DBF\\.$"));
    // The module name and address vary with the build, so the text is matched by form and the two
    // parts are captured for checks of their own.
    const auto match = form.match(boxes[0].second);
    EXPECT_TRUE(match.hasMatch()) << boxes[0].second.toStdString();
    EXPECT_EQ(match.captured(1), QStringLiteral("rtl_tests"));
    // Eight zeros would also fit the pattern, so an address that was never found has to be ruled
    // out separately.
    EXPECT_NE(match.captured(2), QStringLiteral("00000000"));
    EXPECT_EQ(steps, (Log{"exit", "fini B", "fini A"}));
}

// One row: what is thrown, and the class name and last line the report must show for it.
struct TextCase {
    const char* name;
    std::function<void()> raise;
    const char* tail; // what follows the first line
    const char* className;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class LastResortTextTest : public RtlTest, public ::testing::WithParamInterface<TextCase> {};

// Checks the text alone, without box or end steps. Start and end are compared separately because
// module and address stand between them.
TEST_P(LastResortTextTest, NamesClassAndMessage) {
    std::exception_ptr e;
    try {
        GetParam().raise();
    } catch (...) {
        e = std::current_exception();
    }
    const QString text = lastResortText(e);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Exception %1 in module ").arg(QLatin1String(GetParam().className))))
        << text.toStdString();
    // The tail follows the first line's own stop and line break. For an empty message the text
    // ends right there, with no stop added.
    EXPECT_TRUE(text.endsWith(QStringLiteral(".\n") + QString::fromUtf8(GetParam().tail)))
        << text.toStdString();
}

// A stop is added only where the message has no closing mark: "bad" becomes "bad.", while "bad."
// and "bad!" stay. A thrown int has neither class nor message, so it is reported as Exception with
// a fixed text.
INSTANTIATE_TEST_SUITE_P(
    Texts, LastResortTextTest,
    ::testing::Values(
        TextCase{"StopAdded", [] { throw ETestError(QStringLiteral("bad")); }, "bad.", "ETestError"},
        TextCase{"StopKept", [] { throw ETestError(QStringLiteral("bad.")); }, "bad.", "ETestError"},
        TextCase{"NoStopAfterBang", [] { throw ETestError(QStringLiteral("bad!")); }, "bad!", "ETestError"},
        TextCase{"Empty", [] { throw ETestError(QString()); }, "", "ETestError"},
        TextCase{"StandardException", [] { throw std::runtime_error("oops"); }, "oops.", "runtime_error"},
        TextCase{"NotAnException", [] { throw 42; }, "Unknown exception.", "Exception"}),
    [](const auto& info) { return std::string(info.param.name); });

// X raises between two others: Z has run before it, and A must still run after it.
TEST_F(RtlTest, FinalizationThatRaisesGivesRuntimeError217AfterTheOtherSteps) {
    const Unit failing[] = {
        {"A", nullptr, fini<'A'>}, {"X", nullptr, finiRaises<'X'>}, {"Z", nullptr, fini<'Z'>}};
    initUnits(failing);
    EXPECT_EQ(runEndSteps(), 217);
    EXPECT_EQ(exitCode(), 217);
    EXPECT_EQ(steps, (Log{"fini Z", "fini X", "fini A"}));
    // Only the runtime error is shown; the message of the exception itself gets no box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QStringLiteral("Error"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Runtime error 217 at [0-9A-F]{8}$"))
                    .match(boxes[0].second)
                    .hasMatch())
        << boxes[0].second.toStdString();
}

// Two failures in one end: start-up gives the first box and would give code 1, then the
// finalization adds its own box and its 217 replaces that code.
TEST_F(RtlTest, FinalizationThatRaisesAfterStartUpFailureEndsWith217) {
    const Unit failing[] = {{"X", nullptr, finiRaises<'X'>}};
    initUnits(failing);
    EXPECT_EQ(lastResort(std::make_exception_ptr(ETestError(QStringLiteral("start")))), 217);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].first, QStringLiteral("Application Error"));
    EXPECT_EQ(boxes[1].first, QStringLiteral("Error"));
}

// Unlike a finalization, an exit procedure that raises gives code 1 and a full report with class
// and message. It is registered last, so it runs first and everything else is still due when it
// fails.
TEST_F(RtlTest, ExitProcedureThatRaisesGivesApplicationErrorAndTheRestStillRuns) {
    initUnits(twoUnits);
    addExitProc([] { steps.push_back("exit 1"); });
    addExitProc([] { throw ETestError(QStringLiteral("done failed")); });
    steps.clear();
    EXPECT_EQ(runEndSteps(), 1);
    EXPECT_EQ(steps, (Log{"exit 1", "fini B", "fini A"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QStringLiteral("Application Error"));
    EXPECT_TRUE(boxes[0].second.endsWith(QStringLiteral("\ndone failed."))) << boxes[0].second.toStdString();
}

// halt() ends the process: run it in a child and look at the exit code.
TEST(HaltDeathTest, EndsWithTheCodeAfterTheEndSteps) {
    // In this style the child runs the test program afresh up to the statement, instead of going
    // on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            resetForTests();
            initUnits(std::span<const Unit>(twoUnits, 1));
            halt(0);
        },
        ::testing::ExitedWithCode(0), "");
    static const Unit failing[] = {{"X", nullptr, finiRaises<'X'>}};
    // The code asked for is 0, but the failed finalization decides. No box is captured here, so
    // the report goes to standard error, where the pattern is looked for.
    EXPECT_EXIT(
        {
            resetForTests();
            initUnits(failing);
            halt(0);
        },
        ::testing::ExitedWithCode(217), "Runtime error 217 at");
    // The same path for an exception: caption, colon and text on standard error, then code 1.
    EXPECT_EXIT(haltOnException(std::make_exception_ptr(ETestError(QStringLiteral("boom")))),
                ::testing::ExitedWithCode(1), "Application Error: Exception ETestError");
}

} // namespace

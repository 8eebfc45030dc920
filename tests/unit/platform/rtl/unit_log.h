#pragma once
// A table of test units that write what they do into one steps, so order and counts can be compared.
#include "vorn/rtl/exception.h"
#include "vorn/rtl/halt.h"
#include "vorn/rtl/units.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testunits {

inline std::vector<std::string> steps;                 // what the test units did, in order
inline std::vector<std::pair<QString, QString>> boxes; // caption, text

VORN_EXCEPTION_CLASS(ETestError, vorn::rtl::Exception);

template <char Name> void init() {
    steps.push_back(std::string("init ") + Name);
}
template <char Name> void fini() {
    steps.push_back(std::string("fini ") + Name);
}
// Steps that record themselves, then raise.
template <char Name> void initRaises() {
    init<Name>();
    throw ETestError(QStringLiteral("init failed"));
}
template <char Name> void finiRaises() {
    fini<Name>();
    throw ETestError(QStringLiteral("fini failed"));
}

inline void captureBox(const QString& caption, const QString& text) {
    boxes.emplace_back(caption, text);
}

// Every test starts from a run-time that has run nothing, with the box captured.
class RtlTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        vorn::rtl::resetForTests();
        vorn::rtl::setSystemBox(captureBox);
        steps.clear();
        boxes.clear();
    }
};

} // namespace testunits

// The file dialog's starting folder, derived from the update folder of the control table.
#include "dlgunzipupdate.h"

#include <gtest/gtest.h>

namespace {

// Feeds folder values with backslashes to initialFolder and compares the result byte for byte.
// Each row runs as its own test through the parameterized fixture. The rows pin the rule that one
// trailing '\' goes, unless it follows a colon or is the whole value, and that a trailing '/'
// stays.
struct Case {
    const char* name;
    QByteArray folder;
    QByteArray expected;
};

class InitialFolder : public testing::TestWithParam<Case> {};

TEST_P(InitialFolder, DropsOneTrailingBackslashUnlessADriveRoot) {
    EXPECT_EQ(dlgunzipupdate::initialFolder(GetParam().folder), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, InitialFolder,
    testing::Values(Case{"TrailingBackslash", "h:\\vorn\\updates\\", "h:\\vorn\\updates"},
                    Case{"NoTrailingBackslash", "h:\\vorn\\updates", "h:\\vorn\\updates"},
                    Case{"DriveRoot", "c:\\", "c:\\"}, Case{"ColonAndBackslashAlone", ":\\", ":\\"},
                    Case{"SingleBackslash", "\\", "\\"}, Case{"TwoBackslashesAlone", "\\\\", "\\"},
                    Case{"TwoTrailingBackslashes", "h:\\upd\\\\", "h:\\upd\\"},
                    Case{"ShareRoot", "\\\\server\\share\\", "\\\\server\\share"},
                    Case{"TrailingForwardSlash", "/srv/vorn/updates/", "/srv/vorn/updates/"},
                    Case{"SlashAlone", "/", "/"}, Case{"Empty", "", ""},
                    Case{"BlanksKept", " h:\\my updates \\", " h:\\my updates "},
                    Case{"BlanksAfterBackslashKept", "h:\\upd\\  ", "h:\\upd\\  "},
                    Case{"RelativeUnchanged", "updates\\", "updates"},
                    // Multi-byte characters before the backslash or the colon.
                    Case{"MultiByteBeforeBackslash", "h:\\\xe6\x9b\xb4\xe6\x96\xb0\\",
                         "h:\\\xe6\x9b\xb4\xe6\x96\xb0"},
                    Case{"MultiByteDriveRoot", "\xc3\xbc:\\", "\xc3\xbc:\\"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

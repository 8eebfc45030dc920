// The file dialog's starting folder, derived from the update folder of the control table.
#include "dlgunzipupdate.h"

#include <gtest/gtest.h>

namespace {

// Feeds byte strings to initialFolder and compares what comes back byte for byte. Each table row
// becomes one test through the parameterized fixture, named after the row. Together the rows pin
// one rule: a single trailing '/' is dropped, unless it follows a colon or is the whole value.
struct Case {
    const char* name;
    QByteArray folder;
    QByteArray expected;
};

class InitialFolder : public testing::TestWithParam<Case> {};

TEST_P(InitialFolder, DropsOneTrailingSeparatorUnlessADriveRoot) {
    EXPECT_EQ(dlgunzipupdate::initialFolder(GetParam().folder), GetParam().expected);
}

// "/srv/upd//" loses one slash, not both, and "//" becomes "/". In "c:/" the colon before the
// slash keeps it. Row names become test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rule, InitialFolder,
    testing::Values(Case{"TrailingSlash", "/srv/vorn/updates/", "/srv/vorn/updates"},
                    Case{"NoTrailingSlash", "/srv/vorn/updates", "/srv/vorn/updates"},
                    Case{"DriveRootLike", "c:/", "c:/"}, Case{"ColonAndSlashAlone", ":/", ":/"},
                    Case{"SlashAlone", "/", "/"}, Case{"TwoSlashesAlone", "//", "/"},
                    Case{"TwoTrailingSlashes", "/srv/upd//", "/srv/upd/"},
                    Case{"TrailingBackslashStays", "/srv/vorn\\", "/srv/vorn\\"},
                    Case{"Empty", "", ""},
                    Case{"BlanksKept", " /srv/my updates /", " /srv/my updates "},
                    Case{"BlanksAfterSlashKept", "/srv/upd/  ", "/srv/upd/  "},
                    Case{"RelativeUnchanged", "updates/", "updates"},
                    // Multi-byte characters before the slash or the colon.
                    Case{"MultiByteBeforeSlash", "/srv/\xe6\x9b\xb4\xe6\x96\xb0/", "/srv/\xe6\x9b\xb4\xe6\x96\xb0"},
                    Case{"MultiByteDriveRootLike", "\xc3\xbc:/", "\xc3\xbc:/"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

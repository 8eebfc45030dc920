// The data-access layer on its own: lookup by name and the text of its error.
#include "vorn/data/dataset.h"
#include "vorn/data/dbconsts.h"

#include <gtest/gtest.h>

namespace vorn::data {
namespace {

// A data set whose "table" is a list of field names; an open can be made to fail.
class ListDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;
    std::vector<QString> names;
    bool failOpen = false;
    int closes = 0;

protected:
    std::vector<FieldDescription> internalOpen() override {
        if (failOpen) throw EDatabaseError("cannot open");
        std::vector<FieldDescription> d;
        for (const QString& n : names)
            d.push_back({n, TFieldDef::ftString, 10, 0});
        return d;
    }
    void internalClose() override { ++closes; }
    void internalFirst() override {}
    QByteArray fieldText(int index) const override { return QByteArray::number(index); }
};

TEST(FieldLookup, IgnoresCaseAndTakesTheFirstMatchInFieldOrder) {
    ListDataSet ds(nullptr);
    ds.names = {"VERSION", "UpdDir", "UPDDIR"};
    ds.open();
    ASSERT_NE(ds.findField("upddir"), nullptr);
    EXPECT_EQ(ds.fieldByName("upddir")->asString(), "1");
    EXPECT_EQ(ds.fieldByName("UPDDIR")->asString(), "1");
    EXPECT_EQ(ds.findField("upddi"), nullptr);
    EXPECT_EQ(ds.findField("upddir "), nullptr);
}

TEST(FieldLookup, MissingFieldNamesTheComponentAndTheNameAsPassed) {
    ListDataSet ds(nullptr);
    ds.setName("ctl");
    ds.names = {"VERSION"};
    ds.open();
    try {
        ds.fieldByName("upddir");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "ctl: Field 'upddir' not found");
    }
    // The name is filled in as text, never read as a pattern itself.
    try {
        ds.fieldByName("%s%1");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "ctl: Field '%s%1' not found");
    }
}

TEST(FieldLookup, AFailedOpenLeavesTheDataSetClosedWithItsDefinitions) {
    ListDataSet ds(nullptr);
    ds.fieldDefs()->add();
    ds.failOpen = true;
    EXPECT_THROW(ds.open(), EDatabaseError);
    EXPECT_FALSE(ds.active());
    EXPECT_TRUE(ds.fields().empty());
    EXPECT_EQ(ds.fieldDefs()->count(), 1);
    ds.close(); // closed already: nothing to do
    EXPECT_EQ(ds.closes, 0);
}

TEST(ErrorPatterns, FillEachPlaceholderInOrder) {
    EXPECT_EQ(format(SComponentError, {"ctl", "text"}), "ctl: text");
    EXPECT_EQ(format("%s and %s", {"a"}), "a and %s");
    EXPECT_EQ(format("100%", {"x"}), "100%");
}

} // namespace
} // namespace vorn::data

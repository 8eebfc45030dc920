#pragma once
// The table component: an xBase table served by the local engine library.
#include "vorn/data/dataset.h"
#include "vorn/rtl/units.h"

namespace vorn::table {

VORN_EXCEPTION_CLASS(EApolloError, rtl::Exception);

class TApolloTable : public data::TDataSet {
    Q_OBJECT
public:
    enum TAccessMethod { amLocal, amServer };
    Q_ENUM(TAccessMethod)
    enum TTableType { ttSXNTX, ttSXNSX, ttSXFOX };
    Q_ENUM(TTableType)
    enum TCommitLevel { clNormal, clFull, clNone };
    Q_ENUM(TCommitLevel)

private:
    Q_PROPERTY(vorn::data::TFieldDefs* IndexDefs READ indexDefs)
    Q_PROPERTY(QString TableName READ tableName WRITE setTableName)
    Q_PROPERTY(bool OEMTranslate MEMBER oemTranslate)
    Q_PROPERTY(TAccessMethod AccessMethod MEMBER accessMethod)
    Q_PROPERTY(TTableType TableType MEMBER tableType)
    Q_PROPERTY(QString DatabaseName MEMBER databaseName)
    Q_PROPERTY(bool Exclusive MEMBER exclusive)
    Q_PROPERTY(bool ReadOnly MEMBER readOnly)
    Q_PROPERTY(TCommitLevel CommitLevel MEMBER commitLevel)
    Q_PROPERTY(QString Password MEMBER password)
    Q_PROPERTY(QString IndexName MEMBER indexName)
    Q_PROPERTY(QString MasterSource MEMBER masterSource)
    Q_PROPERTY(QString ApolloConnection MEMBER apolloConnection)

public:
    Q_INVOKABLE explicit TApolloTable(vorn::forms::TComponent* owner);

    data::TFieldDefs* indexDefs() { return &indexDefs_; }
    QString tableName() const { return tableName_; }
    // A different name while closed empties the field definitions.
    void setTableName(const QString& name);

    bool oemTranslate = false;
    TAccessMethod accessMethod = amLocal;
    TTableType tableType = ttSXFOX;
    QString databaseName;
    bool exclusive = false;
    bool readOnly = false;
    TCommitLevel commitLevel = clNormal;
    QString password, indexName, masterSource, apolloConnection;

protected:
    std::vector<QString> internalOpen() override;
    void internalClose() override;
    void internalFirst() override;
    QByteArray fieldText(int index) const override;

private:
    data::TFieldDefs indexDefs_;
    QString tableName_;
};

// The table pack's unit: its engine object, unloaded at the end of the run.
extern const rtl::Unit packUnit;

} // namespace vorn::table

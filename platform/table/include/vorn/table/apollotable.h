#pragma once
// The table component: an xBase table served by the local engine library.
#include "vorn/data/dataset.h"
#include "vorn/rtl/exception.h"

#include <cstdint>
#include <memory>
#include <vector>

// An open table of the engine; its interface stays inside the component.
struct sde_table;

namespace vorn::table {

// Every failure of the table component.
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
    Q_INVOKABLE explicit TApolloTable(vorn::component::TComponent* owner);
    // Closes the table; the engine library stays loaded.
    ~TApolloTable() override;

    data::TFieldDefs* indexDefs() { return &indexDefs_; }
    QString tableName() const { return tableName_; }
    // A different name while closed empties the field definitions.
    void setTableName(const QString& name);

    // With the local engine, makes sure the engine library is loaded (the pack shows the failure).
    void loaded() override;

    bool oemTranslate = false;
    TAccessMethod accessMethod = amLocal;
    TTableType tableType = ttSXFOX;
    QString databaseName;
    bool exclusive = false;
    bool readOnly = false;
    TCommitLevel commitLevel = clNormal;
    QString password, indexName, masterSource, apolloConnection;

protected:
    std::vector<data::FieldDescription> internalOpen() override;
    void internalClose() override;
    void internalFirst() override;
    QByteArray fieldText(int index) const override;

private:
    struct Closer {
        void operator()(sde_table* table) const;
    };
    using Handle = std::unique_ptr<sde_table, Closer>;
    Handle openEngineTable(const QByteArray& fullName) const;

    data::TFieldDefs indexDefs_;
    QString tableName_;
    Handle table_;
    std::vector<uint32_t> engineFields_; // the engine's number of each data set field
};

} // namespace vorn::table

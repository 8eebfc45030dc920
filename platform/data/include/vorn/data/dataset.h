#pragma once
// The data-access layer: a data set of records with named fields, opened and closed.
#include "vorn/data/fielddefs.h"
#include "vorn/rtl/exception.h"

#include <QByteArray>

namespace vorn::data {

VORN_EXCEPTION_CLASS(EDatabaseError, rtl::Exception);

class TDataSet;

// A field of the data set's current record, made from the table at each open.
class TField {
public:
    TField(TDataSet* dataSet, QString name, int index)
        : dataSet_(dataSet), name_(std::move(name)), index_(index) {}
    const QString& fieldName() const { return name_; }
    int index() const { return index_; }
    // The current record's value as 8-bit text, bytes as the table holds them; empty when there is
    // no current record.
    QByteArray asString() const;

private:
    TDataSet* dataSet_;
    QString name_;
    int index_;
};

// What a concrete data set reports of one of its fields when it opens.
struct FieldDescription {
    QString name;
    TFieldDef::TFieldType dataType = TFieldDef::ftUnknown;
    int size = 0;
    int precision = 0;
};

class TDataSet : public component::TComponent {
    Q_OBJECT
    Q_PROPERTY(vorn::data::TFieldDefs* FieldDefs READ fieldDefs)
    Q_PROPERTY(bool Active READ active WRITE setActive)

public:
    explicit TDataSet(component::TComponent* owner);
    ~TDataSet() override;

    TFieldDefs* fieldDefs() { return &fieldDefs_; }
    bool active() const { return active_; }
    // Opening replaces the field definitions and the fields with those the table declares. A failed
    // open leaves the data set closed.
    void setActive(bool on);
    void open() { setActive(true); }
    void close() { setActive(false); }
    void first();
    // The field of that name, the first in field order; names compare without regard to ASCII case,
    // whatever the user's locale. Raises EDatabaseError when there is none.
    TField* fieldByName(const QString& name);
    TField* findField(const QString& name);
    const std::vector<std::unique_ptr<TField>>& fields() const { return fields_; }

protected:
    // What a concrete data set provides. internalOpen() returns the fields in file order and leaves
    // nothing held when it raises.
    virtual std::vector<FieldDescription> internalOpen() = 0;
    virtual void internalClose() = 0;
    virtual void internalFirst() = 0;
    virtual QByteArray fieldText(int index) const = 0;

private:
    friend class TField;
    TFieldDefs fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
    bool active_ = false;
};

} // namespace vorn::data

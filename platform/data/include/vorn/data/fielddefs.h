/*
 * Holds field definitions as objects whose properties can be set by name, in a list that creates
 * and owns them.
 */
#pragma once
// Field definitions: the declared fields of a data set, a collection a description can stream.
#include "vorn/component/component.h"

#include <memory>
#include <vector>

namespace vorn::data {

class TFieldDef : public QObject {
    Q_OBJECT
public:
    enum TFieldType {
        ftUnknown,
        ftString,
        ftSmallint,
        ftInteger,
        ftWord,
        ftBoolean,
        ftFloat,
        ftCurrency,
        ftBCD,
        ftDate,
        ftTime,
        ftDateTime,
        ftBytes,
        ftVarBytes,
        ftAutoInc,
        ftBlob,
        ftMemo,
        ftGraphic,
        ftFmtMemo,
        ftFixedChar,
        ftWideString,
        ftLargeint
    };
    Q_ENUM(TFieldType)

private:
    // MEMBER lets the property system read and write the fields directly, so setting a value runs
    // no check.
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(TFieldType DataType MEMBER dataType)
    Q_PROPERTY(int Size MEMBER size)
    Q_PROPERTY(int Precision MEMBER precision)

public:
    QString name;
    TFieldType dataType = ftUnknown;
    int size = 0;
    int precision = 0;
};

class TFieldDefs : public component::TCollection {
    Q_OBJECT
public:
    using component::TCollection::TCollection;
    QObject* add() override;
    void clear() override { items_.clear(); }
    int count() const override { return static_cast<int>(items_.size()); }
    // An index out of range throws std::out_of_range; a negative one becomes a huge size_t and
    // fails the same way.
    TFieldDef* item(int i) const { return items_.at(static_cast<size_t>(i)).get(); }

private:
    // Growing the vector moves only the owning pointers, so a definition keeps its address until
    // clear() or destruction deletes it.
    std::vector<std::unique_ptr<TFieldDef>> items_;
};

} // namespace vorn::data

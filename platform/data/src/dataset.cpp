#include "vorn/data/dataset.h"

#include "vorn/data/dbconsts.h"

namespace vorn::data {

QByteArray TField::asString() const {
    return dataSet_->fieldText(index_);
}

TDataSet::TDataSet(component::TComponent* owner) : component::TComponent(owner) {}

// A concrete data set closes itself in its own destructor, while its overrides still exist.
TDataSet::~TDataSet() = default;

void TDataSet::setActive(bool on) {
    if (on == active_) return;
    if (on) {
        const std::vector<FieldDescription> described = internalOpen();
        fieldDefs_.clear();
        fields_.clear();
        for (size_t i = 0; i < described.size(); ++i) {
            const FieldDescription& d = described[i];
            auto* def = static_cast<TFieldDef*>(fieldDefs_.add());
            def->name = d.name;
            def->dataType = d.dataType;
            def->size = d.size;
            def->precision = d.precision;
            fields_.push_back(std::make_unique<TField>(this, d.name, static_cast<int>(i)));
        }
        active_ = true;
    } else {
        // Closed first, so that a close that raises still leaves no fields behind.
        active_ = false;
        fields_.clear();
        internalClose();
    }
}

void TDataSet::first() {
    if (active_) internalFirst();
}

namespace {

QChar asciiUpper(QChar c) {
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
}

// Field names of an xBase table are ASCII, so their case is ASCII's in every locale: the Turkish
// rules would make "upddir" "UPDDİR" and find no field.
bool sameFieldName(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

} // namespace

TField* TDataSet::findField(const QString& name) {
    for (const auto& f : fields_)
        if (sameFieldName(f->fieldName(), name)) return f.get();
    return nullptr;
}

TField* TDataSet::fieldByName(const QString& name) {
    if (TField* f = findField(name)) return f;
    throw EDatabaseError(format(SComponentError, {this->name(), format(SFieldNotFound, {name})}));
}

} // namespace vorn::data

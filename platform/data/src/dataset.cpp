#include "vorn/data/dataset.h"

#include "vorn/data/dbconsts.h"

#include <QLocale>

namespace vorn::data {

QByteArray TField::asString() const {
    return dataSet_->fieldText(index_);
}

TDataSet::TDataSet(forms::TComponent* owner) : TComponent(owner) {}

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

TField* TDataSet::findField(const QString& name) {
    const QLocale locale = QLocale::system();
    const QString wanted = locale.toUpper(name);
    for (const auto& f : fields_)
        if (locale.toUpper(f->fieldName()) == wanted) return f.get();
    return nullptr;
}

TField* TDataSet::fieldByName(const QString& name) {
    if (TField* f = findField(name)) return f;
    throw EDatabaseError(format(SComponentError, {this->name(), format(SFieldNotFound, {name})}));
}

} // namespace vorn::data

#include "vorn/data/dataset.h"

namespace vorn::data {

QByteArray TField::asString() const {
    return dataSet_->fieldText(index_);
}

TDataSet::TDataSet(forms::TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() = default;

void TDataSet::setActive(bool on) {
    if (on == active_) return;
    if (on) {
        const std::vector<QString> names = internalOpen();
        fields_.clear();
        for (size_t i = 0; i < names.size(); ++i)
            fields_.push_back(std::make_unique<TField>(this, names[i], static_cast<int>(i)));
        active_ = true;
    } else {
        internalClose();
        fields_.clear();
        active_ = false;
    }
}

void TDataSet::first() {
    if (active_) internalFirst();
}

TField* TDataSet::findField(const QString& name) {
    for (const auto& f : fields_)
        if (QString::localeAwareCompare(f->fieldName().toUpper(), name.toUpper()) == 0) return f.get();
    return nullptr;
}

TField* TDataSet::fieldByName(const QString& name) {
    if (TField* f = findField(name)) return f;
    throw EDatabaseError(
        QStringLiteral("%1: %2").arg(this->name(), QStringLiteral("Field '%1' not found").arg(name)));
}

} // namespace vorn::data

#include "vorn/table/apollotable.h"

namespace vorn::table {

TApolloTable::TApolloTable(forms::TComponent* owner) : TDataSet(owner) {}

void TApolloTable::setTableName(const QString& name) {
    if (name == tableName_) return;
    if (!active()) fieldDefs()->clear();
    tableName_ = name;
}

} // namespace vorn::table

namespace vorn::table {

std::vector<QString> TApolloTable::internalOpen() {
    throw EApolloError(QStringLiteral("Unable to open table: ") + tableName_);
}
void TApolloTable::internalClose() {}
void TApolloTable::internalFirst() {}
QByteArray TApolloTable::fieldText(int) const {
    return {};
}

const rtl::Unit packUnit{"ApolloPack", nullptr, nullptr};

} // namespace vorn::table

/*
 * Opens an xBase table through the engine's entry points and describes its fields to the data set
 * base. An open finds the file, gets a handle, collects the visible fields and checks the index
 * tags, and only then stores the handle and the field numbers in the object. Later reads use those
 * numbers to get from a data set field to the engine's field. The engine must be loaded before an
 * open, which loaded asks for when access is local.
 */
#include "vorn/table/apollotable.h"

#include "apolloerrors.h"
#include "pack_engine.h"
#include "tablefile.h"

#include <vector>

namespace vorn::table {

namespace {
// Maps the engine's type letter to a data set type; an unlisted letter gives ftUnknown and does
// not stop the open.
data::TFieldDef::TFieldType fieldType(uint32_t xbaseType) {
    using data::TFieldDef;
    switch (xbaseType) {
    case 'C':
        return TFieldDef::ftString;
    case 'N':
    case 'F':
    case 'B':
        return TFieldDef::ftFloat;
    case 'Y':
        return TFieldDef::ftCurrency;
    case 'I':
        return TFieldDef::ftInteger;
    case 'L':
        return TFieldDef::ftBoolean;
    case 'D':
        return TFieldDef::ftDate;
    case 'T':
        return TFieldDef::ftDateTime;
    case 'M':
        return TFieldDef::ftMemo;
    case 'G':
    case 'P':
        return TFieldDef::ftBlob;
    default:
        return TFieldDef::ftUnknown;
    }
}

constexpr uint32_t SystemField = 0x01; // hidden, such as _NullFlags
} // namespace

void TApolloTable::Closer::operator()(sde_table* table) const {
    // Only a loaded engine can take the handle back; once it is unloaded there is nothing to call.
    if (SdeLibrary* e = engine(); e && e->isLoaded()) e->api().close(table);
}

TApolloTable::TApolloTable(component::TComponent* owner) : TDataSet(owner) {}

TApolloTable::~TApolloTable() {
    // Has to be done here: during the base destructor a virtual call no longer reaches this
    // class's internalClose.
    close();
}

void TApolloTable::setTableName(const QString& name) {
    if (name == tableName_) return;
    // While the table is open its definitions stay, and the new name takes effect at the next
    // open.
    if (!active()) fieldDefs()->clear();
    tableName_ = name;
}

void TApolloTable::loaded() {
    TDataSet::loaded();
    // The result can be dropped: after a failed load, a later open raises through engineApi.
    if (accessMethod == amLocal) requireEngine();
}

TApolloTable::Handle TApolloTable::openEngineTable(const QByteArray& fullName) const {
    // The file found may differ from fullName in letter case; the messages name what was asked
    // for.
    const std::optional<QByteArray> file = locateTableFile(fullName);
    if (!file) throw EApolloError(tableMissingText(fullName));
    const SdeEntryPoints& sde = engineApi();
    sde_table* raw = nullptr;
    const sde_result opened = sde.open(file->constData(), SDE_OPEN_SHARED_READ, &raw);
    // Owned before the result is checked, so a handle that comes with an error is closed too.
    Handle table(raw);
    if (opened != SDE_OK || !table) raiseOpenFailure(opened, fullName);
    return table;
}

std::vector<data::FieldDescription> TApolloTable::internalOpen() {
    const QByteArray fullName = tableFullName(tableName_);
    Handle table = openEngineTable(fullName);
    const SdeEntryPoints& sde = engine()->api();

    sde_table_info info{};
    info.size = sizeof info;
    // From here on a failure throws while the local handle owns the table, so the table is closed
    // and the members stay unchanged.
    if (sde.getTableInfo(table.get(), &info) != SDE_OK) raiseOpenFailure(SDE_ERR_TABLE, fullName);

    std::vector<data::FieldDescription> fields;
    std::vector<uint32_t> numbers;
    for (uint32_t i = 0; i < info.field_count; ++i) {
        sde_field_info field{};
        field.size = sizeof field;
        if (sde.getFieldInfo(table.get(), i, &field) != SDE_OK) raiseOpenFailure(SDE_ERR_TABLE, fullName);
        // The two lists grow together: if engine field 1 of 0, 1 and 2 is hidden, numbers is {0,
        // 2} and data set field 1 reads engine field 2.
        if (field.flags & SystemField) continue;
        fields.push_back({QString::fromLatin1(field.name), fieldType(field.type),
                          static_cast<int>(field.width), static_cast<int>(field.decimals)});
        numbers.push_back(i);
    }

    // Tags are checked but not kept; one without a name or key expression fails the whole open.
    for (uint32_t i = 0; i < info.tag_count; ++i) {
        sde_tag_info tag{};
        tag.size = sizeof tag;
        if (sde.getTagInfo(table.get(), i, &tag) != SDE_OK || !tag.name || !*tag.name ||
            !tag.key_expression || !*tag.key_expression)
            raiseOpenFailure(SDE_ERR_INDEX, fullName);
    }

    table_ = std::move(table);
    engineFields_ = std::move(numbers);
    return fields;
}

void TApolloTable::internalClose() {
    engineFields_.clear();
    // Runs Closer, which gives the table back to the engine.
    table_.reset();
}

void TApolloTable::internalFirst() {
    if (table_) engine()->api().first(table_.get(), nullptr);
}

QByteArray TApolloTable::fieldText(int index) const {
    if (!table_ || index < 0 || static_cast<size_t>(index) >= engineFields_.size()) return {};
    const SdeEntryPoints& sde = engine()->api();
    const uint32_t field = engineFields_[static_cast<size_t>(index)];
    std::vector<char> buffer(256);
    uint32_t length = 0;
    sde_result r =
        sde.getFieldText(table_.get(), field, buffer.data(), static_cast<uint32_t>(buffer.size()), &length);
    // The length reported is taken as the size needed: 300 gives a buffer of 301 bytes for the
    // second try.
    if (r == SDE_ERR_BUFFER) {
        buffer.resize(size_t{length} + 1);
        r = sde.getFieldText(table_.get(), field, buffer.data(), static_cast<uint32_t>(buffer.size()),
                             &length);
    }
    // A read that still fails gives an empty text, as an index out of range does; nothing is
    // raised.
    if (r != SDE_OK) return {};
    return QByteArray(buffer.data(), static_cast<qsizetype>(length));
}

} // namespace vorn::table

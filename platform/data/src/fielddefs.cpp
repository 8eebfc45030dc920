/*
 * Appends a blank definition for the caller to fill; the list keeps ownership.
 */
#include "vorn/data/fielddefs.h"

namespace vorn::data {

QObject* TFieldDefs::add() {
    items_.push_back(std::make_unique<TFieldDef>());
    return items_.back().get();
}

} // namespace vorn::data

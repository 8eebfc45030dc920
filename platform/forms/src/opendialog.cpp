#include "vorn/forms/opendialog.h"

namespace vorn::forms {

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::execute() {
    return false;
}

} // namespace vorn::forms

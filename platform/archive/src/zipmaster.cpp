/*
 * Keeps the directory of an archive in step with its file name. While a description loads, or the
 * component is inactive, a new name is only stored; loaded() then does the reading once the
 * properties are in.
 */
#include "vorn/archive/zipmaster.h"

#include "vorn/forms/application.h"
#include "vorn/forms/dialogs.h"

#include <algorithm>

namespace vorn::archive {

TZipMaster::TZipMaster(component::TComponent* owner) : component::TComponent(owner) {}

void TZipMaster::setZipFileName(const QString& name) {
    // A name set during a running operation is dropped, not queued.
    if (busy_) return;
    zipFileName_ = name;
    if (loading() || !active) return;
    fileEntries_ = 0;
    readDirectory();
}

void TZipMaster::loaded() {
    component::TComponent::loaded();
    if (active && !zipFileName_.isEmpty()) {
        fileEntries_ = 0;
        readDirectory();
    }
}

void TZipMaster::setPasswordReqCount(int n) {
    // Out-of-range counts are clamped, so 20 becomes 15 and -1 becomes 0.
    passwordReqCount_ = std::clamp(n, 0, 15);
}

QString TZipMaster::caption() const {
    return forms::Application ? forms::Application->title() : QString();
}

void TZipMaster::showError(const QString& text, forms::Ending ending) const {
    if (unattended) return;
    forms::messageBox(text, caption(), forms::BoxIcon::Stop, ending);
}

} // namespace vorn::archive

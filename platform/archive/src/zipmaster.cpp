#include "vorn/archive/zipmaster.h"

#include <algorithm>

namespace vorn::archive {

TZipMaster::TZipMaster(forms::TComponent* owner) : TComponent(owner) {}

void TZipMaster::setZipFileName(const QString& name) {
    zipFileName_ = name;
}

void TZipMaster::setPasswordReqCount(int n) {
    passwordReqCount_ = std::clamp(n, 0, 15);
}

} // namespace vorn::archive

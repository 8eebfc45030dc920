#pragma once
// The default font of forms, and of the boxes and the file dialog beside them.
#include <QFont>
#include <QStringList>
#include <functional>

namespace vorn::forms {

// The faces forms prefer, in order: they have the proportions of the classic 8-point dialog font, so
// a layout made for that font holds its texts when scaled by their text height.
const QStringList& preferredFaces();
// 8 points of the first preferred face that is installed, else of the system's sans-serif face.
QFont defaultFormFont();
// The family `font` resolves to, without the foundry that fontconfig adds in brackets when two
// foundries offer the family.
QString faceName(const QFont& font);
// Whether the face `font` resolves to is one of the preferred ones.
bool isPreferredFace(const QFont& font);
// `font` at the largest point size not above 8 (in quarter points, down to 4) for which `fits`
// holds; the smallest tried when none does.
QFont largestFitting(QFont font, const std::function<bool(const QFont&)>& fits);

} // namespace vorn::forms

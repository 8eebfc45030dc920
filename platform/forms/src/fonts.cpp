#include "vorn/forms/fonts.h"

#include "vorn/forms/controls.h"
#include "vorn/forms/form.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace vorn::forms {

namespace {

constexpr qreal defaultPoints = 8, smallestPoints = 4, step = 0.25;

// Proportional sans-serif faces that are common on Linux desktops, for a system whose generic
// sans-serif face resolves to a fixed-pitch one.
const QStringList commonSansFaces = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                     QStringLiteral("Noto Sans"), QStringLiteral("FreeSans"),
                                     QStringLiteral("Arial")};

QString systemSansFace() {
    QFont generic(QStringLiteral("Sans Serif"));
    generic.setStyleHint(QFont::SansSerif);
    const QFontInfo info(generic);
    if (!info.fixedPitch()) return faceName(generic);
    for (const QString& face : commonSansFaces)
        if (QFontDatabase::hasFamily(face)) return face;
    return faceName(generic);
}

} // namespace

const QStringList& preferredFaces() {
    // Nimbus Sans is URW's Helvetica, by that name or by its older one.
    static const QStringList faces = {QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Sans L"),
                                      QStringLiteral("Helvetica")};
    return faces;
}

QFont defaultFormFont() {
    QString face;
    for (const QString& f : preferredFaces())
        if (QFontDatabase::hasFamily(f)) {
            face = f;
            break;
        }
    if (face.isEmpty()) face = systemSansFace();
    QFont font(face);
    font.setPointSizeF(defaultPoints);
    return font;
}

QString faceName(const QFont& font) {
    QString family = QFontInfo(font).family();
    if (family.endsWith(QLatin1Char(']'))) family = family.left(family.lastIndexOf(QLatin1String(" [")));
    return family;
}

bool isPreferredFace(const QFont& font) {
    return preferredFaces().contains(faceName(font), Qt::CaseInsensitive);
}

QFont largestFitting(QFont font, const std::function<bool(const QFont&)>& fits) {
    for (qreal points = defaultPoints; points >= smallestPoints; points -= step) {
        font.setPointSizeF(points);
        if (fits(font)) return font;
    }
    return font;
}

// The layout as it would stand with `font`: the bounds scaled by its text height, the labels sized
// to their captions. Each label must lie inside the client area and clear of every other control,
// and each button's caption inside the button's room for text.
bool TForm::textFits(const QFont& font) const {
    const int h = scaled_ ? textHeightOf(font) : textHeight_;
    const auto scale = [&](int v) { return h == textHeight_ ? v : mulDiv(v, h, textHeight_); };
    const QFontMetrics fm(font);
    const QRect client(0, 0, scale(clientWidth_), scale(clientHeight_));
    std::vector<std::pair<TControl*, QRect>> rects;
    for (TControl* c : controls_) {
        if (!c->visible()) continue;
        QRect r(scale(c->left()), scale(c->top()), scale(c->width()), scale(c->height()));
        if (auto* label = qobject_cast<TLabel*>(c); label && label->autoSizeOn())
            r.setSize({fm.horizontalAdvance(label->caption()), fm.height()});
        rects.emplace_back(c, r);
    }
    for (const auto& [c, r] : rects) {
        if (auto* button = qobject_cast<TButton*>(c)) {
            QStyleOptionButton option;
            option.initFrom(button->widget());
            option.rect = QRect(QPoint(), r.size());
            option.fontMetrics = fm;
            const QRect room = button->widget()->style()->subElementRect(QStyle::SE_PushButtonContents, &option,
                                                                         button->widget());
            if (fm.horizontalAdvance(button->caption()) > room.width() || fm.height() > room.height())
                return false;
        }
        if (!qobject_cast<TLabel*>(c)) continue;
        if (!client.contains(r)) return false;
        for (const auto& [other, o] : rects)
            if (other != c && o.intersects(r)) return false;
    }
    return true;
}

} // namespace vorn::forms

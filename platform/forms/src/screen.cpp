/*
 * Maps cursor numbers to Qt's application-wide override cursor, replacing the top entry rather
 * than stacking, so one crDefault brings the widgets' own cursors back.
 */
#include "vorn/forms/screen.h"

#include <QCursor>
#include <QGuiApplication>

namespace vorn::forms {

TScreen* Screen = nullptr;

void TScreen::setCursor(int cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    if (cursor == crDefault) {
        // Each call pops one entry, so those pushed by other code go too.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor shape(cursor == crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor);
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(shape);
    else
        QGuiApplication::setOverrideCursor(shape);
}

} // namespace vorn::forms

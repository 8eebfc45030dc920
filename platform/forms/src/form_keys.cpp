// The keyboard of a form: Enter and Escape to the active and the cancel button, the arrow keys
// between buttons, and the mark of the button that Enter would click.
#include "vorn/forms/form.h"

#include "vorn/forms/application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

namespace vorn::forms {

TControl* TForm::focusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    for (TControl* c : controls_)
        if (c->widget() == focus) return c;
    return nullptr;
}

TButton* TForm::activeButton() const {
    if (auto* b = qobject_cast<TButton*>(focusedControl())) return b;
    for (TControl* c : controls_)
        if (auto* b = qobject_cast<TButton*>(c); b && b->isDefault()) return b;
    return nullptr;
}

TButton* TForm::cancelButton() const {
    for (TControl* c : controls_)
        if (auto* b = qobject_cast<TButton*>(c); b && b->isCancel()) return b;
    return nullptr;
}

void TForm::updateActiveMark(QWidget* focused) {
    bool inForm = false;
    for (TControl* c : controls_)
        inForm |= c->widget() == focused;
    if (!inForm) return;
    TButton* active = activeButton();
    for (TControl* c : controls_)
        if (auto* b = qobject_cast<TButton*>(c)) b->setActiveMark(b == active);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) return handleKey(watched, static_cast<QKeyEvent*>(event));
    return component::TComponent::eventFilter(watched, event);
}

bool TForm::handleKey(QObject* watched, QKeyEvent* key) {
    const bool modified = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: {
        // Enter goes to the active button, Escape to the cancel button; with a modifier to none.
        if (modified) return true;
        TButton* target = key->key() == Qt::Key_Escape ? cancelButton() : activeButton();
        if (target && target->canFocus()) guarded([target] { target->click(); });
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        // Between buttons the arrow keys walk the tab order; in an edit box they move the caret.
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || modified) return false;
        const auto list = tabOrderList();
        auto at =
            std::find_if(list.begin(), list.end(), [&](TWinControl* c) { return c->widget() == button; });
        if (at == list.end()) return false;
        const bool back = key->key() == Qt::Key_Left || key->key() == Qt::Key_Up;
        const size_t n = list.size(), i = static_cast<size_t>(at - list.begin());
        for (size_t step = 1; step < n; ++step) {
            TWinControl* next = list[back ? (i + n - step) % n : (i + step) % n];
            if (next->canFocus()) {
                next->widget()->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                break;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace vorn::forms

/*
 * Wraps Qt widgets as components: a TControl owns its widget and keeps bounds and visibility of
 * its own, which setParent() applies again when a form takes the control in. A button click passes
 * through guarded() to click(), which sets the form's modal result and then calls the handler.
 * While a description loads, a label's size fitting waits for loaded(), when its stored properties
 * are in place.
 */
#include "vorn/forms/controls.h"

#include "vorn/forms/application.h"
#include "vorn/forms/form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace vorn::forms {

// Gives v * m / d rounded to the nearest integer, halves away from zero; d must be positive.
// mulDiv(7, 3, 2) computes (21 * 2 + 2) / 4 = 11, and -7 gives -11. The product is taken in 64
// bits so that v * m cannot overflow.
int mulDiv(int v, int m, int d) {
    const long long p = static_cast<long long>(v) * m;
    const long long q = (std::llabs(p) * 2 + d) / (2LL * d);
    return static_cast<int>(p < 0 ? -q : q);
}

TControl::TControl(component::TComponent* owner, QWidget* widget)
    : component::TComponent(owner), widget_(widget) {}

TControl::~TControl() {
    delete widget_;
}

void TControl::setParent(TForm* form) {
    parent_ = form;
    widget_->setParent(form ? form->clientArea() : nullptr);
    widget_->setGeometry(bounds_);
    // Qt hides a widget when its parent changes, so visibility is set again here. Without a form
    // it stays hidden, as it would otherwise open as a window of its own.
    widget_->setVisible(visible_ && form);
    if (form) form->insertControl(this);
}

void TControl::setBounds(QRect r) {
    bounds_ = r;
    widget_->setGeometry(r);
}

void TControl::setVisible(bool v) {
    visible_ = v;
    if (parent_) widget_->setVisible(v);
}

void TControl::scaleBy(int m, int d) {
    setBounds({mulDiv(left(), m, d), mulDiv(top(), m, d), mulDiv(width(), m, d), mulDiv(height(), m, d)});
}

void TControl::loaded() {
    component::TComponent::loaded();
    autoSize();
}

TWinControl::TWinControl(component::TComponent* owner, QWidget* widget) : TControl(owner, widget) {
    widget->setFocusPolicy(Qt::StrongFocus);
}

void TWinControl::setTabStop(bool v) {
    tabStop_ = v;
    widget()->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TWinControl::canFocus() const {
    // Visibility is asked relative to the window, so the answer can be true before the window
    // itself is shown.
    return widget()->isVisibleTo(widget()->window()) && widget()->isEnabled();
}

TLabel::TLabel(component::TComponent* owner)
    : TControl(owner, new QLabel), label_(static_cast<QLabel*>(widget())) {
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(false);
    label_->setFocusPolicy(Qt::NoFocus);
}

QString TLabel::caption() const {
    return label_->text();
}

void TLabel::setCaption(const QString& text) {
    label_->setText(text);
    if (!loading()) autoSize();
}

void TLabel::autoSize() {
    if (!autoSize_) return;
    const QFontMetrics fm(label_->font());
    setBounds({left(), top(), fm.horizontalAdvance(label_->text()), fm.height()});
}

TButton::TButton(component::TComponent* owner)
    : TWinControl(owner, new QPushButton), button_(static_cast<QPushButton*>(widget())) {
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, this, [this] { guarded([this] { click(); }); });
}

QString TButton::caption() const {
    return button_->text();
}

void TButton::setCaption(const QString& text) {
    button_->setText(text);
}

void TButton::click() {
    // Set before the handler runs, so that onClick can still change it.
    if (TForm* form = parentForm()) form->setModalResult(modalResult_);
    onClick(this);
}

void TButton::setActiveMark(bool on) {
    button_->setDefault(on);
}

TEdit::TEdit(component::TComponent* owner)
    : TWinControl(owner, new QLineEdit), edit_(static_cast<QLineEdit*>(widget())) {
    setMaxLength(0);
}

QString TEdit::text() const {
    return edit_->text();
}

void TEdit::setText(const QString& text) {
    // Setting equal text would still move the cursor and drop the selection.
    if (edit_->text() != text) edit_->setText(text);
}

bool TEdit::readOnly() const {
    return edit_->isReadOnly();
}

void TEdit::setReadOnly(bool v) {
    edit_->setReadOnly(v);
}

void TEdit::setMaxLength(int v) {
    maxLength_ = v;
    // Zero or less means no limit; the widget needs a number, so it gets 33553408.
    edit_->setMaxLength(v > 0 ? v : 32767 * 1024);
}

void TEdit::autoSize() {
    // The edit box fits its height to the font, with room for its border, as it is stored at 13 + 8.
    if (autoSize_) setBounds({left(), top(), width(), QFontMetrics(edit_->font()).height() + 8});
}

} // namespace vorn::forms

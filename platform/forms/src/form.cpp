#include "vorn/forms/form.h"

#include "vorn/forms/application.h"
#include "vorn/forms/fonts.h"
#include "vorn/forms/placement.h"
#include "vorn/forms/reader.h"

#include <QApplication>
#include <QCloseEvent>
#include <algorithm>

namespace vorn::forms {

// The top-level window of a form; its whole area is the form's client area.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // The close box, Alt+F4 and the window menu lead to the form's own close.
        event->ignore();
        guarded([this] { form_->close(); });
    }

private:
    TForm* form_;
};

std::function<int(const QFont&)> TForm::textHeightOf = [](const QFont& font) {
    return QFontMetrics(font).height();
};

QFont TForm::defaultFont() {
    return defaultFormFont();
}

QFont TForm::fittingFont() const {
    const QFont font = defaultFont();
    if (isPreferredFace(font)) return font;
    return largestFitting(font, [this](const QFont& f) { return textFits(f); });
}

TForm::TForm(component::TComponent* owner) : component::TComponent(owner), window_(new FormWindow(this)) {
    window_->setFont(defaultFont());
    window_->installEventFilter(this);
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this](QWidget*, QWidget* now) { updateActiveMark(now); });
}

TForm::~TForm() {
    // Controls go before the components without a window.
    while (!controls_.empty())
        controls_.back()->free();
    delete window_;
}

void TForm::free() {
    guarded([this] { onDestroy(this); });
    window_->hide();
    while (!controls_.empty())
        controls_.back()->free();
    component::TComponent::free();
}

QWidget* TForm::clientArea() const {
    return window_;
}

void TForm::insertControl(TControl* control) {
    controls_.push_back(control);
    control->widget()->installEventFilter(this);
    QObject::connect(control, &QObject::destroyed, this, [this, control] {
        controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    });
}

void TForm::setClientWidth(int v) {
    clientWidth_ = v;
    if (borderStyle_ == bsDialog)
        window_->setFixedWidth(v);
    else
        window_->resize(v, window_->height());
}

void TForm::setClientHeight(int v) {
    clientHeight_ = v;
    if (borderStyle_ == bsDialog)
        window_->setFixedHeight(v);
    else
        window_->resize(window_->width(), v);
}

QString TForm::caption() const {
    return window_->windowTitle();
}

void TForm::setCaption(const QString& text) {
    window_->setWindowTitle(text);
}

void TForm::setBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    if (style == bsDialog) {
        // A fixed dialog frame: a caption without an icon, the close box alone, no resizing.
        window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint);
        window_->setFixedSize(clientWidth_, clientHeight_);
    }
}

bool TForm::visible() const {
    return window_->isVisible();
}

void TForm::setVisible(bool v) {
    if (loading()) return;
    v ? show() : hide();
}

void TForm::readDescription() {
    const QString key = component::plainClassName(*metaObject()).toUpper();
    const auto objects = readComponentResource(this, key);
    const QFont font = fittingFont();
    window_->setFont(font);
    // The first form's font is the application's, so that its boxes and the file dialog show it too.
    if (!Application || !Application->mainForm()) QApplication::setFont(font);
    if (scaled_) {
        const int h = textHeightOf(window_->font());
        if (h != textHeight_) scaleBy(h, textHeight_);
    }
    for (component::TComponent* object : objects)
        object->loaded();
    applyTabOrder();
}

void TForm::scaleBy(int m, int d) {
    for (TControl* c : controls_)
        c->scaleBy(m, d);
    setClientWidth(mulDiv(clientWidth_, m, d));
    setClientHeight(mulDiv(clientHeight_, m, d));
}

std::vector<TWinControl*> TForm::tabOrderList() const {
    std::vector<TWinControl*> list;
    for (TControl* c : controls_)
        if (auto* w = qobject_cast<TWinControl*>(c); w && w->tabStop()) list.push_back(w);
    std::stable_sort(list.begin(), list.end(),
                     [](TWinControl* a, TWinControl* b) { return a->tabOrder() < b->tabOrder(); });
    return list;
}

void TForm::applyTabOrder() {
    const auto list = tabOrderList();
    for (size_t i = 0; i + 1 < list.size(); ++i)
        QWidget::setTabOrder(list[i]->widget(), list[i + 1]->widget());
}

void TForm::show() {
    if (window_->isVisible()) return;
    guarded([this] { onShow(this); });
    // The frame counts in the centring; it is not there before the first mapping, so it is asked for.
    if (!shownOnce_ && position_ == poScreenCenter) centreOnScreen(window_);
    const bool first = !shownOnce_;
    shownOnce_ = true;
    window_->show();
    window_->activateWindow();
    window_->raise();
    if (first) focusFirst();
}

void TForm::hide() {
    window_->hide();
}

void TForm::focusFirst() {
    for (TWinControl* c : tabOrderList())
        if (c->canFocus()) {
            c->widget()->setFocus(Qt::OtherFocusReason);
            updateActiveMark(c->widget());
            return;
        }
}

void TForm::close() {
    // A form publishes no close query and no close event, so the query always agrees and the
    // action is always to hide.
    if (Application && Application->mainForm() == this) {
        Application->terminate();
        return;
    }
    hide();
}

} // namespace vorn::forms

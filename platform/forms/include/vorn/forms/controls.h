#pragma once
// Controls: components with a window of their own, placed in the client area of their parent.
#include "vorn/component/component.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QLineEdit;

namespace vorn::forms {

class TForm;

class TControl : public component::TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)
    Q_PROPERTY(bool ParentFont READ parentFont WRITE setParentFont)

public:
    ~TControl() override;
    QWidget* widget() const { return widget_; }
    TForm* parentForm() const { return parent_; }
    // Places the control in the form's client area.
    void setParent(TForm* form);

    int left() const { return bounds_.x(); }
    int top() const { return bounds_.y(); }
    int width() const { return bounds_.width(); }
    int height() const { return bounds_.height(); }
    void setLeft(int v) { setBounds({v, top(), width(), height()}); }
    void setTop(int v) { setBounds({left(), v, width(), height()}); }
    void setWidth(int v) { setBounds({left(), top(), v, height()}); }
    void setHeight(int v) { setBounds({left(), top(), width(), v}); }
    QRect bounds() const { return bounds_; }
    void setBounds(QRect r);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return widget_->isEnabled(); }
    void setEnabled(bool v) { widget_->setEnabled(v); }
    bool parentFont() const { return true; }
    void setParentFont(bool) {}

    // Multiplies the bounds by m / d, to the nearest pixel (a half away from zero).
    void scaleBy(int m, int d);
    // Fits the size to the font, for controls that size themselves.
    virtual void autoSize() {}
    void loaded() override;

protected:
    TControl(component::TComponent* owner, QWidget* widget);

private:
    QWidget* widget_;
    TForm* parent_ = nullptr;
    QRect bounds_;
    bool visible_ = true;
};

// Controls that take the focus and stand in the tab order.
class TWinControl : public TControl {
    Q_OBJECT
    Q_PROPERTY(int TabOrder READ tabOrder WRITE setTabOrder)
    Q_PROPERTY(bool TabStop READ tabStop WRITE setTabStop)

public:
    int tabOrder() const { return tabOrder_; }
    void setTabOrder(int v) { tabOrder_ = v; }
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool v);
    bool canFocus() const;

protected:
    TWinControl(component::TComponent* owner, QWidget* widget);

private:
    int tabOrder_ = -1;
    bool tabStop_ = true;
};

class TLabel : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool AutoSize READ autoSizeOn WRITE setAutoSizeOn)

public:
    Q_INVOKABLE explicit TLabel(vorn::component::TComponent* owner);
    QString caption() const;
    void setCaption(const QString& text);
    bool autoSizeOn() const { return autoSize_; }
    void setAutoSizeOn(bool v) { autoSize_ = v; }
    void autoSize() override;

private:
    QLabel* label_;
    bool autoSize_ = true;
};

class TButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool Default READ isDefault WRITE setDefault)
    Q_PROPERTY(bool Cancel READ isCancel WRITE setCancel)
    Q_PROPERTY(int ModalResult READ modalResult WRITE setModalResult)
    Q_PROPERTY(vorn::component::TNotifyEvent OnClick MEMBER onClick)

public:
    Q_INVOKABLE explicit TButton(vorn::component::TComponent* owner);
    QString caption() const;
    void setCaption(const QString& text);
    bool isDefault() const { return default_; }
    void setDefault(bool v) { default_ = v; }
    bool isCancel() const { return cancel_; }
    void setCancel(bool v) { cancel_ = v; }
    int modalResult() const { return modalResult_; }
    void setModalResult(int v) { modalResult_ = v; }
    QPushButton* button() const { return button_; }

    // A click: the form's modal result takes the button's, then OnClick runs. Exceptions pass on.
    void click();
    // Draws the button as the one Enter clicks.
    void setActiveMark(bool on);

    component::TNotifyEvent onClick;

private:
    QPushButton* button_;
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
};

class TEdit : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(bool AutoSize READ autoSizeOn WRITE setAutoSizeOn)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)

public:
    Q_INVOKABLE explicit TEdit(vorn::component::TComponent* owner);
    QString text() const;
    // Replaces the text only when it differs, so the caret and undo history survive a same value.
    void setText(const QString& text);
    bool autoSizeOn() const { return autoSize_; }
    void setAutoSizeOn(bool v) { autoSize_ = v; }
    bool readOnly() const;
    void setReadOnly(bool v);
    int maxLength() const { return maxLength_; }
    void setMaxLength(int v);
    void autoSize() override;
    QLineEdit* lineEdit() const { return edit_; }

private:
    QLineEdit* edit_;
    bool autoSize_ = true;
    int maxLength_ = 0;
};

// Rounds m * v / d to the nearest whole number, a half away from zero.
int mulDiv(int v, int m, int d);

} // namespace vorn::forms

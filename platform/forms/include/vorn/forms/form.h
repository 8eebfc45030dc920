#pragma once
// A form: a top-level window whose client area holds its controls, built from a stored description.
#include "vorn/forms/controls.h"

#include <functional>

namespace vorn::forms {

class FormWindow;

class TForm : public component::TComponent {
    Q_OBJECT
public:
    enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
    Q_ENUM(TBorderStyle)
    enum TPosition {
        poDesigned,
        poDefault,
        poDefaultPosOnly,
        poDefaultSizeOnly,
        poScreenCenter,
        poDesktopCenter,
        poMainFormCenter,
        poOwnerFormCenter
    };
    Q_ENUM(TPosition)
    enum TColor { clBtnFace, clWindow, clWindowText, clBtnText, clBlack, clWhite };
    Q_ENUM(TColor)
    enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    Q_FLAG(TBorderIcons)
    enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
    Q_ENUM(TFormStyle)
    enum TWindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(TWindowState)

private:
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int ClientWidth READ clientWidth WRITE setClientWidth)
    Q_PROPERTY(int ClientHeight READ clientHeight WRITE setClientHeight)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(TBorderStyle BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(TBorderIcons BorderIcons READ getBorderIcons WRITE setBorderIcons)
    Q_PROPERTY(TColor Color MEMBER color_)
    Q_PROPERTY(bool ParentFont MEMBER parentFont_)
    Q_PROPERTY(bool OldCreateOrder MEMBER oldCreateOrder_)
    Q_PROPERTY(TPosition Position MEMBER position_)
    Q_PROPERTY(bool Scaled MEMBER scaled_)
    Q_PROPERTY(int PixelsPerInch MEMBER pixelsPerInch_)
    Q_PROPERTY(int TextHeight MEMBER textHeight_)
    Q_PROPERTY(bool KeyPreview MEMBER keyPreview_)
    Q_PROPERTY(TFormStyle FormStyle MEMBER formStyle_)
    Q_PROPERTY(TWindowState WindowState MEMBER windowState_)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(vorn::component::TNotifyEvent OnShow MEMBER onShow)
    Q_PROPERTY(vorn::component::TNotifyEvent OnCreate MEMBER onCreate)
    Q_PROPERTY(vorn::component::TNotifyEvent OnDestroy MEMBER onDestroy)

public:
    explicit TForm(component::TComponent* owner);
    TBorderIcons getBorderIcons() const { return borderIcons_; }
    void setBorderIcons(TBorderIcons v) { borderIcons_ = v; }
    ~TForm() override;

    // Reads the description stored under the class name in capitals and completes its loading.
    void readDescription();

    QWidget* clientArea() const;
    const std::vector<TControl*>& controls() const { return controls_; }
    void insertControl(TControl* control);

    int left() const { return left_; }
    void setLeft(int v) { left_ = v; }
    int top() const { return top_; }
    void setTop(int v) { top_ = v; }
    int clientWidth() const { return clientWidth_; }
    void setClientWidth(int v);
    int clientHeight() const { return clientHeight_; }
    void setClientHeight(int v);
    QString caption() const;
    void setCaption(const QString& text);
    TBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TBorderStyle style);
    TPosition position() const { return position_; }
    bool visible() const;
    void setVisible(bool v);
    int textHeight() const { return textHeight_; }
    int modalResult() const { return modalResult_; }
    void setModalResult(int v) { modalResult_ = v; }

    // The show step: OnShow (an exception is shown and the showing goes on), placement, visible.
    void show();
    void hide();
    // The close: the main form asks the application to end, any other form hides.
    void close();
    void free() override;

    // The button that Enter clicks now: the focused button, else the default one.
    TButton* activeButton() const;
    TButton* cancelButton() const;
    TControl* focusedControl() const;
    // The controls that take the focus, in tab order.
    std::vector<TWinControl*> tabOrderList() const;
    // Multiplies the client size and every control's bounds by m / d.
    void scaleBy(int m, int d);

    // The platform's default font for forms: 8 points of a sans-serif face with the metrics of the
    // classic dialog font, whose height in pixels follows the screen's density (fonts.h).
    static QFont defaultFont();
    // Whether every label, with `font` and the layout scaled by its text height, lies inside the
    // client area clear of the other controls, and every button's caption inside its button.
    bool textFits(const QFont& font) const;
    // The font the form shows: the default one, or, when its face is none of the preferred ones, that
    // face at the largest size not above 8 points at which the text fits.
    QFont fittingFont() const;
    // The text height the layout is scaled against; replaceable for tests of other screens.
    static std::function<int(const QFont&)> textHeightOf;

    component::TNotifyEvent onShow, onCreate, onDestroy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FormWindow;
    void applyTabOrder();
    void focusFirst();
    void updateActiveMark(QWidget* focused);
    bool handleKey(QObject* watched, class QKeyEvent* key);

    FormWindow* window_;
    std::vector<TControl*> controls_;
    int left_ = 0, top_ = 0, clientWidth_ = 0, clientHeight_ = 0;
    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    TColor color_ = clBtnFace;
    bool parentFont_ = true, oldCreateOrder_ = false, scaled_ = true, keyPreview_ = false;
    TPosition position_ = poDesigned;
    int pixelsPerInch_ = 96, textHeight_ = 13;
    TFormStyle formStyle_ = fsNormal;
    TWindowState windowState_ = wsNormal;
    int modalResult_ = 0;
    bool shownOnce_ = false;
};

} // namespace vorn::forms

Q_DECLARE_OPERATORS_FOR_FLAGS(vorn::forms::TForm::TBorderIcons)

#pragma once
// Answers the modal boxes that come up while a test runs, and records what they showed: a message
// box with its default button (OK when it has none), the password box from `passwords`, a file dialog
// through `onFileDialog` (rejected when that is not set), any other dialog by rejecting it.
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QFileDialog;

struct SeenBox {
    QString title;
    QString text; // empty for a dialog other than a message box
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool buttonIcons = false; // whether any of its push buttons shows an icon beside its text
    QString face;             // the font family its text is shown in
};

class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    // Answers from construction on, or from start() when `running` is false.
    explicit BoxAnswerer(bool running = true);
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }

    std::vector<SeenBox> seen; // message boxes and dialogs, not password boxes
    QStringList texts() const;

    // Answers for the password box, in order; an empty optional cancels it. Cancelled when none is left.
    std::deque<std::optional<QString>> passwords;
    // When false, password boxes are left to close by themselves.
    bool answerPasswords = true;
    int passwordBoxes = 0;

    // Called for each box before it is answered.
    std::function<void(QWidget*)> onBox;
    // Deals with each file dialog once; it closes the dialog, or has it closed.
    std::function<void(QFileDialog*)> onFileDialog;
    int fileDialogs = 0;

private:
    void answer();
    QTimer timer_;
    QPointer<QWidget> handled_;
    bool busy_ = false;
};

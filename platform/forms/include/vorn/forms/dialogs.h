#pragma once
// Modal boxes. Every box runs through runModal(), which closes it at once with the cancel result
// once the application is terminated.
#include <QString>

class QDialog;

namespace vorn::forms {

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Shows the box application-modal and turns its own message loop until it is closed; the result is
// what the box was closed with, mapped by `result`, or mrCancel when the application is terminated.
int runModal(QDialog* box);

enum class BoxIcon { None, Stop, Information, Warning };
// A box with the text, the caption, the icon and one OK button (the default and the cancel button).
int messageBox(const QString& text, const QString& caption, BoxIcon icon);

// The plain message box: the application title as caption, no icon, one OK button.
void showMessage(const QString& text);

} // namespace vorn::forms

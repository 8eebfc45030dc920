#pragma once
// Modal boxes. Every box runs through runModal(), which closes the form layer's boxes at once with
// the cancel result once the application is terminated.
#include <QString>

class QDialog;

namespace vorn::forms {

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// What the end of the run does to a box: the form layer's boxes close at once as cancelled; the
// run-time's own reports wait for the user even then.
enum class Ending { Cancels, Waits };
// Shows the box application-modal and turns its own message loop until it is closed; the result is
// what the box was closed with, or mrCancel when it was closed because the application ended.
int runModal(QDialog* box, Ending ending = Ending::Cancels);

enum class BoxIcon { None, Stop, Information, Warning };
// A box with the text, the caption, the icon and one OK button (the default and the cancel button).
int messageBox(const QString& text, const QString& caption, BoxIcon icon, Ending ending = Ending::Cancels);

// The plain message box: the application title as caption, no icon, one OK button.
void showMessage(const QString& text);

} // namespace vorn::forms

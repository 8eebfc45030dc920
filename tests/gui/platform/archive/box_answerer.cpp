/*
 * Polls every 5 ms for the active modal widget. A message box is recorded and its OK pressed; a
 * password dialog is answered from the queue, so the blocking call that opened it can return.
 */
#include "box_answerer.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

BoxAnswerer::BoxAnswerer() {
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::answer);
    timer_.start(5);
}

QStringList BoxAnswerer::texts() const {
    QStringList t;
    for (const ShownBox& b : boxes)
        t << b.text;
    return t;
}

void BoxAnswerer::answer() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        boxes.push_back({box->windowTitle(), box->text(), box->icon() == QMessageBox::Critical});
        box->button(QMessageBox::Ok)->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(w);
               dialog && dialog->objectName() == "PasswordBox" && answerPasswords) {
        ++passwordBoxes;
        std::optional<QString> answer;
        // An empty queue and a queued empty optional both leave answer unset, which rejects the
        // dialog; a queued string is typed in and accepted.
        if (!passwords.empty()) {
            answer = passwords.front();
            passwords.pop_front();
        }
        if (answer) {
            dialog->findChild<QLineEdit*>()->setText(*answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
    }
}

/*
 * Polls every 5 ms for the active modal widget and closes it, so that code blocked in a modal loop
 * can go on. Each tick handles at most one dialog: password boxes are settled first and leave no
 * entry in seen, while others go through onBox, are recorded, and are then answered by kind.
 */
#include "box_answerer.h"

#include "vorn/forms/fonts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

BoxAnswerer::BoxAnswerer(bool running) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::answer);
    if (running) start();
}

QStringList BoxAnswerer::texts() const {
    QStringList t;
    for (const SeenBox& b : seen)
        t << b.text;
    return t;
}

void BoxAnswerer::answer() {
    // A handler that runs an event loop of its own does not see its box handed to it again.
    if (busy_) return;
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog) return;
    if (dialog->objectName() == QLatin1String("PasswordBox")) {
        if (!answerPasswords) return;
        ++passwordBoxes;
        // Stays empty both when the queue has run out and when the queued entry is itself empty,
        // so either case rejects the box.
        std::optional<QString> answer;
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
        return;
    }
    if (w == handled_) return; // a file dialog its handler has had closed, still closing
    if (onBox) onBox(w);
    bool buttonIcons = false;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        buttonIcons |= !b->icon().isNull();
    auto* box = qobject_cast<QMessageBox*>(w);
    seen.push_back({w->windowTitle(), box ? box->text() : QString(), box ? box->icon() : QMessageBox::NoIcon,
                    buttonIcons, vorn::forms::faceName(w->font())});
    if (box) {
        if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->button(QMessageBox::Ok))
            b->click();
        else
            box->reject();
    } else if (auto* files = qobject_cast<QFileDialog*>(w); files && onFileDialog) {
        ++fileDialogs;
        // Set before the callback so that later ticks skip this dialog while it closes. The
        // QPointer becomes null when the dialog is destroyed, so a new one at the same address is
        // still handled.
        handled_ = w;
        busy_ = true;
        onFileDialog(files);
        busy_ = false;
    } else {
        if (files) ++fileDialogs;
        dialog->reject();
    }
}

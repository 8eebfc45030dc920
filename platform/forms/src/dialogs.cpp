#include "vorn/forms/dialogs.h"

#include "vorn/forms/application.h"
#include "vorn/forms/placement.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace vorn::forms {

int runModal(QDialog* box, Ending ending) {
    int result = mrNone;
    bool closed = false;
    auto connection = QObject::connect(box, &QDialog::finished, box, [&](int r) {
        result = r;
        closed = true;
    });
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
    const auto ended = [ending] {
        return ending == Ending::Cancels && Application && Application->terminated();
    };
    // The end of the run wins over an answer given in the same turn: once it has been asked for, a box
    // that cancels closes with the cancel result, whatever else that turn brought.
    while (!closed) {
        QCoreApplication::processEvents(ended() ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
        if (ended()) {
            result = mrCancel;
            break;
        }
    }
    QObject::disconnect(connection);
    box->hide();
    return result;
}

int messageBox(const QString& text, const QString& caption, BoxIcon icon, Ending ending) {
    QMessageBox box;
    box.setWindowTitle(caption);
    // A lone carriage return breaks the line as well.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case BoxIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case BoxIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case BoxIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case BoxIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // Wide enough for its caption beside the frame's buttons, as the system's boxes are.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The window manager draws the caption in a title font of its own, bold as a rule and often
        // larger than the forms' font, so the wider of the two measures it.
        QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        title.setBold(true);
        const int wanted = std::max(QFontMetrics(QApplication::font()).horizontalAdvance(caption),
                                    QFontMetrics(title).horizontalAdvance(caption)) +
                           120;
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    box.adjustSize();
    centreOnScreen(&box);
    // The box's own code for its one button is never the cancel result.
    return runModal(&box, ending) == mrCancel ? mrCancel : mrOk;
}

void showMessage(const QString& text) {
    messageBox(text, Application ? Application->title() : QString(), BoxIcon::None);
}

} // namespace vorn::forms

// The component's password box for an encrypted entry.
#include "messages.h"
#include "vorn/archive/zipmaster.h"
#include "vorn/forms/application.h"
#include "vorn/forms/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vorn::archive {

// False means no answer, either because nobody attends or because the box was cancelled, and
// leaves password untouched. The engine's password callback then cancels for all further entries.
bool TZipMaster::askPassword(const QString& entryName, QString& password) const {
    if (unattended) return false;
    // The box lives on the stack and owns its child widgets, so they go with it on each return.
    QDialog box;
    box.setObjectName(QStringLiteral("PasswordBox"));
    box.setWindowTitle(caption());
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(passwordPromptText(entryName), &box));
    auto* edit = new QLineEdit(&box);
    edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    edit->setFocus();
    if (forms::runModal(&box) != forms::mrOk) return false;
    // An empty text confirmed with OK also counts as an answer.
    password = edit->text();
    return true;
}

} // namespace vorn::archive

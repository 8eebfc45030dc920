#include "vorn/forms/opendialog.h"

#include "vorn/forms/application.h"
#include "vorn/forms/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

namespace vorn::forms {

namespace {

// Qt's name filters, one per description and mask pair of the filter text. Qt takes the patterns
// from the last parentheses, so the mask goes there even when the description names it already;
// the dialog is told to show the description alone.
QStringList nameFilters(const QString& filter) {
    QStringList out;
    if (filter.isEmpty()) return out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QStringList patterns = parts.value(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // On Windows "*.*" matches every file, also one without a dot.
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        }
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

// What the dialog shows of a name filter: the text before its last parentheses, simplified.
QString shownDescription(const QString& nameFilter) {
    return nameFilter.left(nameFilter.lastIndexOf(QLatin1Char('('))).simplified();
}

// Qt's dialog keeps its history and last folder in the user's settings. This program keeps nothing
// between runs, so while the dialog lives its settings go to a folder that goes with it.
class ThrowawaySettings {
public:
    ThrowawaySettings() {
        if (folder_.isValid())
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
    }

private:
    QTemporaryDir folder_;
};

void fire(const TNotifyEvent& event, QObject* sender) {
    if (event) guarded([&] { event(sender); });
}

} // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::execute() {
    const QStringList filters = nameFilters(filter);
    QPointer<QWidget> focus = QApplication::focusWidget();
    bool confirmed = false;
    QString chosen;
    int chosenIndex = filterIndex;
    {
        ThrowawaySettings settings;
        // An empty caption leaves the dialog its own default title.
        QFileDialog box(QApplication::activeWindow(), title);
        box.setOption(QFileDialog::DontUseNativeDialog);
        box.setOption(QFileDialog::HideNameFilterDetails);
        box.setAcceptMode(QFileDialog::AcceptOpen);
        box.setFileMode(options.testFlag(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        box.setDefaultSuffix(defaultExt);
        if (!filters.isEmpty()) {
            box.setNameFilters(filters);
            box.selectNameFilter(filters.value(filterIndex - 1, filters.first()));
        }
        if (!initialDir.isEmpty()) box.setDirectory(initialDir);
        // A full path in the name field starts the dialog in that file's folder, as on Windows.
        if (!fileName.isEmpty()) box.selectFile(fileName);
        if (optionsEx.testFlag(ofExNoPlacesBar)) box.setSidebarUrls({});
        // Qt's dialog has no read-only check box, so ofHideReadOnly needs nothing more.
        box.setSizeGripEnabled(options.testFlag(ofEnableSizing));
        if (!options.testFlag(ofEnableSizing)) box.setFixedSize(box.sizeHint());

        QObject::connect(&box, &QFileDialog::directoryEntered, this, [this] { fire(onFolderChange, this); });
        QObject::connect(&box, &QFileDialog::currentChanged, this, [this] { fire(onSelectionChange, this); });
        QObject::connect(&box, &QFileDialog::filterSelected, this, [this] { fire(onTypeChange, this); });

        fire(onShow, this);
        confirmed = runModal(&box) == QDialog::Accepted;
        fire(onClose, this);
        if (confirmed) {
            chosen = box.selectedFiles().value(0);
            // The dialog names the pair by what it shows, the description alone.
            const QString selected = box.selectedNameFilter();
            for (qsizetype i = 0; i < filters.size(); ++i)
                if (selected == filters[i] || selected == shownDescription(filters[i])) {
                    chosenIndex = static_cast<int>(i) + 1;
                    break;
                }
        }
    }
    // The window that was active and its focused control get the focus back.
    if (focus && focus->window()->isVisible()) {
        focus->activateWindow();
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    // A path that does not fit the room given for it is a failure of the dialog.
    if (!confirmed || chosen.isEmpty() || QFile::encodeName(chosen).size() + 1 > MaxPath) return false;
    fileName = chosen;
    filterIndex = chosenIndex;
    return true;
}

} // namespace vorn::forms

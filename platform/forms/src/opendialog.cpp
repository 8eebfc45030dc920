#include "vorn/forms/opendialog.h"

#include "vorn/forms/application.h"
#include "vorn/forms/dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtMath>
#include <algorithm>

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

// The widest texts the detail list shows for update archives in their folder, column by column:
// a name like vorn567a.zip, sizes up to a thousand units, the type of a zip archive or a folder,
// and a date in each month.
QStringList typicalTexts(int column) {
    const QLocale locale = QLocale::system();
    switch (column) {
    case 0:
        return {QStringLiteral("vorn567a.zip")};
    case 1:
        return {locale.formattedDataSize(1023), locale.formattedDataSize(1023LL << 10 | 1023),
                locale.formattedDataSize(1023LL << 20 | 1023LL << 10), locale.formattedDataSize(1023LL << 30)};
    case 2:
        return {QMimeDatabase().mimeTypeForName(QStringLiteral("application/zip")).comment(),
                QFileDialog::tr("Folder")};
    default: {
        QStringList dates;
        for (int month = 1; month <= 12; ++month)
            dates << locale.toString(QDateTime(QDate(2026, month, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
        return dates;
    }
    }
}

// Widens the detail list's columns to `texts` (with the item's margins and, for the name, its icon;
// measured to a fraction of a pixel, as the list lays its texts out), and the dialog by what the
// columns then need beyond the list's width, within the screen.
void fitColumns(QFileDialog& box, QTreeView* view, const std::function<QStringList(int)>& texts) {
    QHeaderView* header = view->header();
    const QFontMetricsF fm(view->font());
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        int width = header->sectionSizeHint(column);
        for (const QString& text : texts(column))
            width = std::max(width, qCeil(fm.horizontalAdvance(text)) + margin +
                                        (column == 0 ? view->iconSize().width() + margin : 0));
        if (width > header->sectionSize(column)) header->resizeSection(column, width);
        total += header->sectionSize(column);
    }
    // The dialog's layout shares out a new width between the list and its neighbours, so it is
    // widened until the list has the room or the screen's width is reached.
    const int limit = box.screen() ? box.screen()->availableGeometry().width() : QWIDGETSIZE_MAX;
    for (int round = 0; round < 4; ++round) {
        const int room = view->viewport()->width() - view->verticalScrollBar()->sizeHint().width();
        if (total <= room || box.width() >= limit) return;
        box.resize(std::min(limit, box.width() + total - room), box.height());
        if (QLayout* layout = box.layout()) layout->activate();
    }
}

// Fits the dialog to its detail list: when it is shown, its layout made but its window not yet on
// the screen, to update archives; once its folder is listed, the size, type and date columns to the
// texts listed (names longer than an archive's may stay cut rather than widen the dialog), and the
// current row, from which the keys move, goes to the selected file.
class ListingFitter : public QObject {
public:
    ListingFitter(QFileDialog& box, QTreeView* view, QFileSystemModel* model)
        : QObject(&box), box_(box), view_(view), model_(model) {
        box.installEventFilter(this);
        connect(model, &QFileSystemModel::directoryLoaded, this, &ListingFitter::listed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            fitColumns(box_, view_, typicalTexts);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void listed(const QString& path) {
        const QModelIndex root = model_->index(path);
        if (root != view_->rootIndex()) return;
        fitColumns(box_, view_, [&](int column) {
            QStringList texts;
            for (int row = 0; column > 0 && row < model_->rowCount(root); ++row)
                texts << model_->index(row, column, root).data().toString();
            return texts;
        });
        QItemSelectionModel* selection = view_->selectionModel();
        const QModelIndexList rows = selection->selectedRows();
        if (!rows.isEmpty() && selection->currentIndex().row() != rows.first().row())
            selection->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    }

    QFileDialog& box_;
    QTreeView* view_;
    QFileSystemModel* model_;
    bool shown_ = false;
};

void fitToListing(QFileDialog& box) {
    auto* view = box.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = box.findChild<QFileSystemModel*>();
    if (view && model) new ListingFitter(box, view, model);
}

void fire(const component::TNotifyEvent& event, QObject* sender) {
    if (event) guarded([&] { event(sender); });
}

} // namespace

TOpenDialog::TOpenDialog(component::TComponent* owner) : component::TComponent(owner) {}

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
        fitToListing(box);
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

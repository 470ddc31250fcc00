// SPDX-License-Identifier: GPL-3.0-or-later
// The module comdlg32.ocx: the dialogs behind the common-dialog control. Qt's own file and colour
// dialogs, not the desktop's, so that the filter list and the preset name behave the same
// everywhere and the two look alike.
#include "platform/comdlg/DialogModuleAbi.h"
#include "platform/comdlg/DialogSetup.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTreeView>
#include <QUrl>

#include <optional>

namespace {

QString textOf(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

QString defaultTitle(bool save) { return save ? QStringLiteral("Save As") : QStringLiteral("Open"); }

bool hasWildcard(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// Qt's dialog reads its name field as a list of names when it holds a double quote, and takes a
// wildcard for a name. The common dialog takes one name, quotes and all, and lists by a wildcard.
class CommonFileDialog final : public QFileDialog {
public:
    CommonFileDialog(QWidget* parent, const VantrelComdlgRequest& request)
        : QFileDialog(parent),
          request_(request),
          filter_(textOf(request.filter)),
          filterIndex_(request.filterIndex) {
        const bool save = request.kind == VANTREL_COMDLG_SAVE;
        // Open takes any typed name, existing or not; Save asks before replacing a file.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::HideNameFilterDetails);
        setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::AnyFile);
        const QString title = textOf(request.title);
        setWindowTitle(title.isEmpty() ? defaultTitle(save) : title);
        QList<QUrl> places = {QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile("/")};
        if (const QString driveC = textOf(request.driveC); !driveC.isEmpty())
            places.prepend(QUrl::fromLocalFile(driveC));
        setSidebarUrls(places);
        showPlacesIconsWhole();
        showColumnsWhole();
        apply(platform::comdlg::setupFor(filter_, filterIndex_, textOf(request.fileName)));
    }

    QString chosen() const { return chosen_.isEmpty() ? selectedFiles().value(0) : chosen_; }

protected:
    // The dialog's questions and errors (Qt's own among them) name files, whose names may look
    // like markup: each box is made plain text before it shows.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ChildPolished)
            if (auto* box = qobject_cast<QMessageBox*>(static_cast<QChildEvent*>(event)->child()))
                box->setTextFormat(Qt::PlainText);
        return QFileDialog::event(event);
    }

    void accept() override {
        const QString typed = nameField()->text();
        if (hasWildcard(typed)) {
            apply(platform::comdlg::setupFor(filter_, filterIndex_, typed));
            return;
        }
        const std::optional<QString> dosTarget = hostPathOfDosPath(typed);
        if (!dosTarget && !typed.contains(u'"')) {
            const QString taken = selectedFiles().value(0);
            if (taken.isEmpty() || QFileInfo(taken).isDir() || !refused(taken)) QFileDialog::accept();
            return;
        }
        const QString path = dosTarget ? *dosTarget : directory().absoluteFilePath(typed);
        if (QFileInfo(path).isDir()) {
            setDirectory(path);
            nameField()->clear();
            return;
        }
        if (refused(path)) return;
        if (acceptMode() == AcceptSave && QFileInfo::exists(path) && !replaceConfirmed(path)) return;
        chosen_ = path;
        // QFileDialog::accept would take the quotes for a list of names.
        QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
    }

private:
    // A name with a drive ("C:\pics\a.bmp") is a DOS path, which the program resolves; one that
    // names no place stays as typed, for the program to report.
    std::optional<QString> hostPathOfDosPath(const QString& typed) const {
        if (typed.size() < 2 || typed[1] != u':' || !typed[0].isLetter()) return std::nullopt;
        const char* host = request_.hostPathOf(request_.context, typed.toUtf8().constData());
        return host ? QString::fromUtf8(host) : typed;
    }

    // The places list makes every row as high as its first, which has no icon yet while its
    // folder is missing (drive C:'s before it is made) or still being read; the list's larger
    // icons were cut at the top. Small icons, as in the list of files, fit a row of text.
    void showPlacesIconsWhole() {
        if (auto* places = findChild<QListView*>(QStringLiteral("sidebar"))) {
            const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, places);
            places->setIconSize(QSize(small, small));
        }
    }

    // Qt's detail list gives Size, Type and Date fixed widths that cut dates; they take the width
    // of their headers and values, and the name takes the rest.
    void showColumnsWhole() {
        auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!list) return;
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }

    QLineEdit* nameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    // The program's reason not to take PATH, shown over the dialog, which stays open.
    bool refused(const QString& path) {
        const char* reason = request_.refusalOf(request_.context, path.toUtf8().constData());
        if (!reason) return false;
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(reason));
        return true;
    }

    // The question Qt's dialog asks itself before it replaces a file.
    bool replaceConfirmed(const QString& path) {
        const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(path).fileName());
        return QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    }

    void apply(const platform::comdlg::DialogSetup& setup) {
        setNameFilters(setup.nameFilters);
        selectNameFilter(setup.selectedNameFilter);
        if (!setup.directory.isEmpty()) setDirectory(setup.directory);
        if (!setup.selectedFile.isEmpty()) selectFile(setup.selectedFile);
    }

    const VantrelComdlgRequest& request_;
    QString filter_;
    int filterIndex_;
    QString chosen_;
};

}  // namespace

extern "C" Q_DECL_EXPORT int vantrel_comdlg_show_v4(const VantrelComdlgRequest* request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return VANTREL_COMDLG_NO_APPLICATION;
    CommonFileDialog dialog(QApplication::activeWindow(), *request);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) return VANTREL_COMDLG_CANCELLED;
    request->choose(request->context, dialog.chosen().toUtf8().constData());
    return VANTREL_COMDLG_CHOSEN;
}

// Titled as Windows titles it: the control's DialogTitle is for the file dialogs only.
extern "C" Q_DECL_EXPORT int vantrel_comdlg_colour_v1(const VantrelComdlgColourRequest* request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return VANTREL_COMDLG_NO_APPLICATION;
    QColorDialog dialog(QColor(QRgb(request->rgb)), QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("Color"));
    if (dialog.exec() != QDialog::Accepted) return VANTREL_COMDLG_CANCELLED;
    request->choose(request->context, dialog.selectedColor().rgb() & 0xffffffu);
    return VANTREL_COMDLG_CHOSEN;
}

// The module comdlg32.ocx: the dialogs behind the common-dialog control. Qt's own file dialog,
// not the desktop's, so that the filter list and the preset name behave the same everywhere.
#include "platform/comdlg/DialogModuleAbi.h"
#include "platform/comdlg/DialogSetup.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace {

QString textOf(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

QString defaultTitle(bool save) {
    return save ? QStringLiteral("Save As") : QStringLiteral("Open");
}

// Open takes any typed name, existing or not; Save asks before replacing a file.
void prepare(QFileDialog& dialog, const VantrelComdlgRequest& request) {
    const bool save = request.kind == VANTREL_COMDLG_SAVE;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString title = textOf(request.title);
    dialog.setWindowTitle(title.isEmpty() ? defaultTitle(save) : title);

    const platform::comdlg::DialogSetup setup = platform::comdlg::setupFor(
        textOf(request.filter), request.filterIndex, textOf(request.fileName));
    dialog.setNameFilters(setup.nameFilters);
    dialog.selectNameFilter(setup.selectedNameFilter);
    QList<QUrl> places = {QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile("/")};
    if (const QString driveC = textOf(request.driveC); !driveC.isEmpty())
        places.prepend(QUrl::fromLocalFile(driveC));
    dialog.setSidebarUrls(places);
    if (!setup.directory.isEmpty()) dialog.setDirectory(setup.directory);
    if (!setup.selectedFile.isEmpty()) dialog.selectFile(setup.selectedFile);
}

}  // namespace

extern "C" Q_DECL_EXPORT int vantrel_comdlg_show_v2(const VantrelComdlgRequest* request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return VANTREL_COMDLG_NO_APPLICATION;
    QFileDialog dialog(QApplication::activeWindow());
    prepare(dialog, *request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return VANTREL_COMDLG_CANCELLED;
    request->choose(request->context, dialog.selectedFiles().constFirst().toUtf8().constData());
    return VANTREL_COMDLG_CHOSEN;
}

#include "platform/comdlg/ModuleFileDialogs.h"

#include "platform/core/DosPath.h"
#include "platform/core/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

[[noreturn]] void refuseModule(const QString& path, const QString& reason) {
    throw Failure(FailureCode::PathFileAccess, path.toStdString(),
                  "cannot be loaded: " + reason.toStdString());
}

bool isDosRooted(const QString& name) {
    return (name.size() >= 2 && name[1] == u':') || name.startsWith(u'\\');
}

// The module knows host paths only. A name without a drive stays relative, so that the dialog
// opens where it was last, as on Windows.
QString hostPreset(const QString& fileName) {
    if (fileName.isEmpty() || fileName.startsWith(u'/')) return fileName;
    if (isDosRooted(fileName))
        return QString::fromStdString(resolveDosPath(fileName.toStdString()).string());
    return QString(fileName).replace(u'\\', u'/');
}

void receiveChosenPath(void* context, const char* chosenPath) {
    *static_cast<QString*>(context) = QString::fromUtf8(chosenPath);
}

}  // namespace

ModuleFileDialogs::ModuleFileDialogs(QString modulePath)
    : modulePath_(std::move(modulePath)), module_(modulePath_) {}

VantrelComdlgShow ModuleFileDialogs::entry() {
    if (entry_) return entry_;
    if (!QFileInfo(modulePath_).isFile())
        throw Failure(FailureCode::FileNotFound, modulePath_.toStdString());
    if (!module_.load()) refuseModule(modulePath_, module_.errorString());
    entry_ = reinterpret_cast<VantrelComdlgShow>(module_.resolve(VANTREL_COMDLG_ENTRY));
    if (!entry_) {
        module_.unload();
        refuseModule(modulePath_, QStringLiteral("it is not the common-dialog module"));
    }
    return entry_;
}

std::optional<QString> ModuleFileDialogs::show(const FileDialogRequest& request) {
    const VantrelComdlgShow showDialog = entry();
    const QByteArray title = request.title.toUtf8();
    const QByteArray filter = request.filter.toUtf8();
    const QByteArray fileName = hostPreset(request.fileName).toUtf8();
    const std::optional<std::filesystem::path> image = driveImage('c');
    const QByteArray driveC =
        image ? QByteArray() : QString::fromStdString(driveFolder('c').string()).toUtf8();
    QString chosen;
    const VantrelComdlgRequest call{
        request.kind == FileDialogRequest::Kind::Save ? VANTREL_COMDLG_SAVE : VANTREL_COMDLG_OPEN,
        title.constData(),
        filter.constData(),
        request.filterIndex,
        fileName.constData(),
        driveC.constData(),
        &chosen,
        &receiveChosenPath};
    switch (showDialog(&call)) {
    case VANTREL_COMDLG_CHOSEN: return chosen;
    case VANTREL_COMDLG_CANCELLED: return std::nullopt;
    default: refuseModule(modulePath_, QStringLiteral("it found no application to show the dialog in"));
    }
}

QString commonDialogModulePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("comdlg32.ocx"));
}

void installCommonDialogs() {
    static ModuleFileDialogs dialogs(commonDialogModulePath());
    services().fileDialogs = &dialogs;
}

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/comdlg/ModuleFileDialogs.h"

#include "platform/files/DosPath.h"
#include "platform/base/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// Puts the open, save and colour dialogs of a separately loaded module behind the program's dialog
// services. A show call fetches the module's entry point, then passes it a C struct with the
// request, callbacks and a context pointer. Through that context the module delivers the choice
// and, for files, has typed DOS paths resolved and asks for refusals. The result code then decides
// between the choice, an empty optional for a cancel, and a Failure.
[[noreturn]] void refuseModule(const QString& path, const QString& reason) {
    throw Failure(FailureCode::PathFileAccess, path.toStdString(),
                  "cannot be loaded: " + reason.toStdString());
}

// True for "C:\a.bmp", "C:a.bmp" and "\a.bmp", but not for "pics\a.bmp".
bool isDosRooted(const QString& name) {
    return (name.size() >= 2 && name[1] == u':') || name.startsWith(u'\\');
}

// The module knows host paths only. A name without a drive stays relative, so that the dialog
// opens where it was last, as on Windows.
QString hostPreset(const QString& fileName) {
    if (fileName.isEmpty() || fileName.startsWith(u'/')) return fileName;
    if (isDosRooted(fileName))
        return QString::fromStdString(resolveDosPath(fileName.toStdString()).string());
    // Works on a copy, since replace changes the string it is called on: "pics\a.bmp" becomes
    // "pics/a.bmp".
    return QString(fileName).replace(u'\\', u'/');
}

// What one call of the module hands back: the chosen path, and the host paths and refusals it
// asked for.
struct DialogCall {
    const FileDialogRequest& request;
    QString chosen;
    // This and the refusal own the bytes whose pointers the callbacks return, so each text stays
    // readable until the same callback fills it again.
    QByteArray hostPath;
    QByteArray refusal;
};

void receiveChosenPath(void* context, const char* chosenPath) {
    static_cast<DialogCall*>(context)->chosen = QString::fromUtf8(chosenPath);
}

const char* hostPathOf(void* context, const char* dosPath) {
    auto* call = static_cast<DialogCall*>(context);
    try {
        call->hostPath = QByteArray::fromStdString(resolveDosPath(dosPath).string());
    } catch (const Failure&) {
        // Null tells the module that the path names no place; the name then goes on as typed.
        return nullptr;
    }
    return call->hostPath.constData();
}

const char* refusalOf(void* context, const char* chosenPath) {
    auto* call = static_cast<DialogCall*>(context);
    if (!call->request.refusal) return nullptr;
    const std::optional<QString> reason = call->request.refusal(QString::fromUtf8(chosenPath));
    if (!reason) return nullptr;
    call->refusal = reason->toUtf8();
    return call->refusal.constData();
}

// 0x336699 splits into 0x33, 0x66 and 0x99, and qRgb adds full opacity.
void receiveChosenColour(void* context, unsigned int chosenRgb) {
    *static_cast<QRgb*>(context) =
        qRgb(int(chosenRgb >> 16) & 0xff, int(chosenRgb >> 8) & 0xff, int(chosenRgb) & 0xff);
}

// The module is loaded on first use; an entry that it lacks means it is some other library.
QFunctionPointer loadEntry(QLibrary& module, const char* name) {
    const QString path = module.fileName();
    // Checked before loading, so that a missing module is told as file not found and not as one
    // that cannot be loaded.
    if (!QFileInfo(path).isFile()) throw Failure(FailureCode::FileNotFound, path.toStdString());
    if (!module.load()) refuseModule(path, module.errorString());
    const QFunctionPointer entry = module.resolve(name);
    if (!entry) {
        module.unload();
        refuseModule(path, QStringLiteral("it is not the common-dialog module"));
    }
    return entry;
}

}  // namespace

// The library is built from the member, as the parameter has been moved from; this needs
// modulePath_ to stay declared before module_.
ModuleFileDialogs::ModuleFileDialogs(QString modulePath)
    : modulePath_(std::move(modulePath)), module_(modulePath_) {}

VantrelComdlgShow ModuleFileDialogs::entry() {
    // A failed load throws before the assignment, so the next call tries again.
    if (!entry_) entry_ = reinterpret_cast<VantrelComdlgShow>(loadEntry(module_, VANTREL_COMDLG_ENTRY));
    return entry_;
}

std::optional<QString> ModuleFileDialogs::show(const FileDialogRequest& request) {
    const VantrelComdlgShow showDialog = entry();
    // The request below holds bare pointers into these byte arrays, so they must live until
    // showDialog returns.
    const QByteArray title = request.title.toUtf8();
    const QByteArray filter = request.filter.toUtf8();
    const QByteArray fileName = hostPreset(request.fileName).toUtf8();
    const std::optional<std::filesystem::path> image = driveImage('c');
    const QByteArray driveC =
        image ? QByteArray() : QString::fromStdString(driveFolder('c').string()).toUtf8();
    DialogCall answer{request, {}, {}, {}};
    const VantrelComdlgRequest call{
        request.kind == FileDialogRequest::Kind::Save ? VANTREL_COMDLG_SAVE : VANTREL_COMDLG_OPEN,
        title.constData(),
        filter.constData(),
        request.filterIndex,
        fileName.constData(),
        driveC.constData(),
        &answer,
        &receiveChosenPath,
        &hostPathOf,
        &refusalOf};
    switch (showDialog(&call)) {
    case VANTREL_COMDLG_CHOSEN: return answer.chosen;
    case VANTREL_COMDLG_CANCELLED: return std::nullopt;
    default: refuseModule(modulePath_, QStringLiteral("it found no application to show the dialog in"));
    }
}

ModuleColourDialogs::ModuleColourDialogs(const QString& modulePath) : module_(modulePath) {}

std::optional<QRgb> ModuleColourDialogs::show(const ColourDialogRequest& request) {
    if (!entry_)
        entry_ =
            reinterpret_cast<VantrelComdlgShowColour>(loadEntry(module_, VANTREL_COMDLG_COLOUR_ENTRY));
    QRgb chosen = 0;
    // The mask drops the opacity byte: black, 0xff000000, goes out as 0.
    const VantrelComdlgColourRequest call{request.colour & 0xffffffu, &chosen, &receiveChosenColour};
    switch (entry_(&call)) {
    case VANTREL_COMDLG_CHOSEN: return chosen;
    case VANTREL_COMDLG_CANCELLED: return std::nullopt;
    default:
        refuseModule(module_.fileName(), QStringLiteral("it found no application to show the dialog in"));
    }
}

QString commonDialogModulePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("comdlg32.ocx"));
}

void installCommonDialogs() {
    // Static, because the services keep bare pointers to both objects after this function returns.
    static ModuleFileDialogs dialogs(commonDialogModulePath());
    static ModuleColourDialogs colourDialogs(commonDialogModulePath());
    services().fileDialogs = &dialogs;
    services().colourDialogs = &colourDialogs;
}

}  // namespace platform

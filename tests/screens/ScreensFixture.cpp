// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreensFixture.h"

#include "vantrel/Windows.h"

#include <QApplication>
#include <QDropEvent>
#include <QMouseEvent>
#include <QUrl>

// Shows the main window over a sandbox drive with known screen files and gives the tests a user's
// gestures: choosing, cancelling, dragging and clicking. The files are written before the window
// opens, and its directory settings follow once it exists. Dialog answers are queued before the
// control is triggered, because the request is made during the trigger.
ScreensFixture::ScreensFixture() {
    vantrel::registerWindows(platform::forms());
    writeFile(shutdownScreen(), logoBitmap(kShutdownColour));
    writeFile(turnOffScreen(), logoBitmap(kTurnOffColour));
    writeFile(programFolder() / "logow.sys", logoBitmap(kReferenceShutdownColour));
    writeFile(programFolder() / "logos.sys", logoBitmap(kReferenceTurnOffColour));
    main = platform::forms().show<vantrel::shell::Form1>();
    // The closing backslashes matter, since a file name is appended to the setting as it stands.
    main->setWindowsDirectory(QStringLiteral("c:\\windows\\"));
    main->setProgramDirectory(QStringLiteral("c:\\vantrel\\"));
}

std::filesystem::path ScreensFixture::writeSelection(const std::string& name,
                                                     const std::string& bytes) const {
    std::filesystem::path file = home() / "pictures" / name;
    writeFile(file, bytes);
    return file;
}

void ScreensFixture::chooseInDialog(const QString& answer) {
    fakes.fileDialogs.answers.emplace_back(answer);
    main->Openf->trigger();
}

void ScreensFixture::cancelDialog() {
    // An empty optional stands for a cancelled dialog. This goes through the button, while
    // chooseInDialog() uses the menu.
    fakes.fileDialogs.answers.emplace_back(std::nullopt);
    main->Get_File_Path->click();
}

// As a file manager's drag does it: the drop comes only after the control took the enter.
void ScreensFixture::drop(QMimeData* data) {
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main->open, &enter);
    if (enter.isAccepted()) {
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main->open, &dropped);
    }
    // sendEvent() returns after delivery and the events do not own the data, so it can be freed
    // here, whether or not the drop was sent.
    delete data;
}

void ScreensFixture::dropFiles(const QStringList& hostPaths) {
    QList<QUrl> urls;
    for (const QString& path : hostPaths) urls << QUrl::fromLocalFile(path);
    auto* data = new QMimeData;
    data->setUrls(urls);
    drop(data);
}

void ScreensFixture::clickPreview(Qt::MouseButton button) {
    const QPointF at(20, 20);
    const QPointF global = main->open->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(main->open, &press);
    // No button is held any more after a release, so the set of pressed buttons is empty.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(main->open, &release);
}

QRgb ScreensFixture::previewColour() const {
    const QPixmap& picture = main->open->picture();
    // 0 is fully transparent and so differs from the opaque sample colours.
    return picture.isNull() ? 0 : picture.toImage().pixel(0, 0);
}

bool ScreensFixture::changeButtonsEnabled() const {
    return main->chstart->isEnabled() && main->chshut->isEnabled() && main->choff->isEnabled() &&
           main->animate->isEnabled() && main->ebitmap->isEnabled();
}

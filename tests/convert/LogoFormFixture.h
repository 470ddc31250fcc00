// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramFixture.h"

#include "platform/settings/SettingsStore.h"
#include "vantrel/Windows.h"
#include "vantrel/convert/LogoForm.h"
#include "vantrel/shell/Form1.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using vantrel::convert::LogoForm;
using vantrel::shell::Form1;

// The logo maker over the main window, on the sandbox's drive C:.
class LogoFormTest : public ProgramFixture {
protected:
    LogoFormTest() {
        vantrel::registerWindows(platform::forms());
        platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                                 "false");
        platform::forms().show<Form1>();
    }

    Form1* mainWindow() const { return platform::forms().find<Form1>(); }

    // A photo-like PNG on the sandbox drive, as a DOS path; 4:3 unless told.
    QString placePhoto(const char* name, QSize size = {640, 480}, QColor disc = Qt::red) const {
        QImage photo(size, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(photo.rect(), QLinearGradient(0, 0, size.width(), size.height()));
        painter.setBrush(disc);
        painter.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.height() / 3,
                            size.height() / 3);
        painter.end();
        std::filesystem::create_directories(driveC() / "pics");
        EXPECT_TRUE(photo.save(QString::fromStdString((driveC() / "pics" / name).string())));
        return QStringLiteral("c:\\pics\\") + QLatin1String(name);
    }

    std::string hostPathOf(const char* name) const { return (driveC() / "pics" / name).string(); }

    // The selection steps' size warning and beep are the main window's, not the maker's.
    void select(const QString& path) {
        mainWindow()->selectPath(path);
        fakes.messageBoxes.texts.clear();
        fakes.beeper.count = 0;
    }

    LogoForm* openFromToolsMenu() const {
        mainWindow()->mklogo->trigger();
        return platform::forms().find<LogoForm>();
    }

    // The maker opened on a photo that the main window has selected, its preview shown.
    LogoForm* openOnPhoto() {
        select(placePhoto("photo.png"));
        LogoForm* form = openFromToolsMenu();
        waitForPreview(form);
        return form;
    }

    // The window's event loop runs until the worker has answered, as it does for a user.
    static void waitForPreview(const LogoForm* form) {
        while (form->isConverting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // What the preview shows once the conversion of the source with the window's choices is in.
    static QImage expectedPreview(const LogoForm* form) {
        const QImage logo =
            vantrel::logo::toImage(vantrel::logo::convertPicture(form->Src->text(), form->options()));
        return QPixmap::fromImage(
                   logo.scaled(form->Preview->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            .toImage();
    }

    // Keys go to the control as they would in the active window.
    static void focusIn(LogoForm* form, QWidget* control) {
        QApplication::setActiveWindow(form);
        control->setFocus(Qt::TabFocusReason);
    }

    void answerDialog(std::optional<QString> answer) {
        fakes.fileDialogs.answers.push_back(std::move(answer));
    }

    // As a file manager's drag does it: the drop comes only after the target took the enter.
    static bool dropOnto(QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    static QImage previewOf(const LogoForm* form) { return form->Preview->picture().toImage(); }
};

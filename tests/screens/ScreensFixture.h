// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramFixture.h"
#include "platform/files/DosPath.h"
#include "SamplePictures.h"

#include "vantrel/shell/Form1.h"

#include <QColor>
#include <QMimeData>
#include <QString>

#include <filesystem>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline constexpr QRgb kSelectedColour = 0xff2040c0;
inline constexpr QRgb kStartupColour = 0xffc02020;
inline constexpr QRgb kShutdownColour = 0xff20a020;
inline constexpr QRgb kTurnOffColour = 0xffa0a000;
inline constexpr QRgb kReferenceShutdownColour = 0xff102030;
inline constexpr QRgb kReferenceTurnOffColour = 0xff302010;

// The main window on a sandbox C: drive with c:\windows\ holding installed shutdown and
// turn-off screens and c:\vantrel\ holding their reference copies; no startup screen.
class ScreensFixture : public ProgramFixture {
protected:
    ScreensFixture();

    std::filesystem::path windowsFolder() const { return driveC() / "windows"; }
    std::filesystem::path programFolder() const { return driveC() / "vantrel"; }
    std::filesystem::path startupScreen() const { return driveC() / "logo.sys"; }
    std::filesystem::path shutdownScreen() const { return windowsFolder() / "logow.sys"; }
    std::filesystem::path turnOffScreen() const { return windowsFolder() / "logos.sys"; }
    // A logo of the selection colour outside the drive, as a file manager would name it.
    std::filesystem::path writeSelection(const std::string& name, const std::string& bytes) const;

    static QString text(const std::filesystem::path& path) {
        return QString::fromStdString(path.string());
    }
    // A host path as the File Path label shows a file chosen in the dialog: on its drive.
    static QString shownPath(const std::filesystem::path& path) {
        return QString::fromStdString(platform::dosPathOf(path));
    }

    void chooseInDialog(const QString& answer);
    void cancelDialog();
    void drop(QMimeData* data);  // takes the data
    void dropFiles(const QStringList& hostPaths);
    void clickPreview(Qt::MouseButton button);

    // Whether the file holds exactly these bytes (a mismatch is not worth printing in full).
    bool holds(const std::filesystem::path& file, const std::string& bytes) const {
        return readFile(file) == bytes;
    }
    QRgb previewColour() const;
    bool changeButtonsEnabled() const;
    const std::vector<QString>& messages() const { return fakes.messageBoxes.texts; }

    vantrel::shell::Form1* main = nullptr;
};

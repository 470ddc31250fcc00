// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/startmenu/ThemeIcon.h"

#include "platform/base/Failure.h"
#include "platform/base/XdgFolders.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Folders.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform {

// Writes a PNG picture into the user's hicolor theme, making the size's folder first; a size of 48
// goes to "48x48/apps". The picture is neither decoded nor measured, so size must match it.
void installThemeIcon(const QString& name, int size, const QByteArray& png) {
    const std::string file = name.toStdString() + ".png";
    // A slash would lead the path out of the size's folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) throw Failure(FailureCode::BadFileName, file);
    const std::string pixels = std::to_string(size);
    const std::filesystem::path folder = dataHome() / "icons/hicolor" / (pixels + "x" + pixels) / "apps";
    files::makeFolders(folder);
    auto icon = files::AtomicFile::atHostPath(folder / file);
    icon.write(std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size())));
    icon.commit();
}

}  // namespace platform

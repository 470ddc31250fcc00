// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the pictures of both programs into the folder named by the one argument.
#include "PictureParts.h"
#include "Pictures.h"
#include "SvgPainting.h"
#include "platform/bitmap/Bitmap.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {

// Renders the pictures, encodes them and stores them under one output folder, replacing files of
// the same name. main passes the folder to writeAll, which writes the bitmaps and icon files one
// after another and leaves the PNG and SVG icons to writeDesktopIcons. A failed write is thrown as
// an exception that ends the run with status 1 in main; files written before it stay in the
// folder.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the check after it also catches an error that
    // shows only then, such as a full disk. A failed open or write leaves the stream in a failed
    // state as well.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// The sizes of the desktop's icon theme (hicolor); each is drawn at its size.
constexpr int desktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon themes take PNG with an alpha channel, and SVG for any other size.
void writeDesktopIcons(const std::filesystem::path& folder) {
    for (const int size : desktopIconSizes) {
        const std::filesystem::path path = folder / ("vantrel-" + std::to_string(size) + ".png");
        if (!artwork::drawMonitorIcon(size).save(QString::fromStdString(path.string()), "PNG"))
            throw std::runtime_error("cannot write " + path.string());
    }
    artwork::SvgPainting svg(QSize(32, 32), QStringLiteral("Vantrel 32"));
    QPainter painter;
    if (!painter.begin(&svg)) throw std::runtime_error("cannot paint the SVG icon");
    artwork::paintMonitorIcon(painter);
    // The painter must end before document() is called; its destructor would run only when the
    // function returns, which is too late.
    painter.end();
    const QByteArray document = svg.document();
    writeFile(folder / "vantrel.svg", std::vector<std::uint8_t>(document.begin(), document.end()));
}

void writeAll(const std::filesystem::path& folder) {
    using namespace artwork;
    std::filesystem::create_directories(folder);
    writeFile(folder / "logow.sys", encodeBmp(shutdownScreen()));
    writeFile(folder / "logos.sys", encodeBmp(switchOffScreen()));
    writeFile(folder / "newoff.bmp", encodeBmp(nightSwitchOffScreen()));
    writeFile(folder / "97st.bmp", encodeBmp(startupScreen()));
    writeFile(folder / "splash.bmp", encodeBmp(splashPicture()));
    writeFile(folder / "setup.bmp", encodeBmp(installerPicture()));
    const auto program = programIcon();
    writeFile(folder / "vantrel.bmp", encodeBmp(program.image));
    writeFile(folder / "vantrel.ico", encodeIco(program.image, program.transparent));
    writeDesktopIcons(folder);
    const auto installer = installerIcon();
    writeFile(folder / "install.bmp", encodeBmp(installer.image));
    writeFile(folder / "install.ico", encodeIco(installer.image, installer.transparent));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Qt's constructor takes its own options out of argc and argv, so the count is checked after
    // it: with "-platform offscreen out", argc falls from 4 to 2.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: vantrel_artwork OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        writeAll(argv[1]);
    } catch (const std::exception& failure) {
        std::cerr << "vantrel_artwork: " << failure.what() << '\n';
        return 1;
    }
    return 0;
}

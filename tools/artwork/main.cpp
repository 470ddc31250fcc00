// Draws the pictures of both programs into the folder named by the one argument.
#include "Pictures.h"
#include "platform/bitmap/Bitmap.h"

#include <QGuiApplication>
#include <QImage>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// The desktop's icon themes take PNG with an alpha channel.
void writePng(const std::filesystem::path& path, const artwork::IconPicture& icon) {
    QImage image(icon.image.width, icon.image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const auto pixel = static_cast<std::size_t>(y * image.width() + x);
            const artwork::Rgb colour = icon.image.palette[icon.image.pixels[pixel]];
            image.setPixel(
                x, y, qRgba(colour.red, colour.green, colour.blue, icon.transparent[pixel] ? 0 : 255));
        }
    if (!image.save(QString::fromStdString(path.string()), "PNG"))
        throw std::runtime_error("cannot write " + path.string());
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
    writePng(folder / "vantrel.png", program);
    const auto installer = installerIcon();
    writeFile(folder / "install.bmp", encodeBmp(installer.image));
    writeFile(folder / "install.ico", encodeIco(installer.image, installer.transparent));
}

}  // namespace

int main(int argc, char* argv[]) {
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

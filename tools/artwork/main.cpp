// Draws the pictures of both programs into the folder named by the one argument.
#include "Bitmap.h"
#include "Pictures.h"

#include <QGuiApplication>

#include <exception>
#include <filesystem>
#include <iostream>

namespace {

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
    const auto installer = installerIcon();
    writeFile(folder / "install.bmp", encodeBmp(installer.image));
    writeFile(folder / "install.ico", encodeIco(installer.image, installer.transparent));
}

} // namespace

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

#include "AnimationFixture.h"

#include "platform/core/SettingsStore.h"
#include "vantrel/Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

const char* kApplication = "Qyv Computer Applications";
const char* kSection = "Animated Logo Utility";

void putLittleEndian(Bytes& bytes, std::size_t offset, std::uint32_t value, int length) {
    for (int i = 0; i < length; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

Bytes sampleLogo() {
    Bytes bytes(129078);
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLittleEndian(bytes, 2, 129078, 4);
    putLittleEndian(bytes, 10, 1078, 4);
    putLittleEndian(bytes, 14, 40, 4);
    putLittleEndian(bytes, 18, 320, 4);
    putLittleEndian(bytes, 22, 400, 4);
    putLittleEndian(bytes, 26, 1, 2);
    putLittleEndian(bytes, 28, 8, 2);
    putLittleEndian(bytes, 34, 128000, 4);
    putLittleEndian(bytes, 46, 256, 4);
    for (int i = 0; i < 256; ++i) {
        bytes[54 + 4 * i] = static_cast<std::uint8_t>(i);
        bytes[55 + 4 * i] = static_cast<std::uint8_t>(255 - i);
        bytes[56 + 4 * i] = static_cast<std::uint8_t>(37 * i);
    }
    for (std::size_t p = 0; p < 128000; ++p) bytes[1078 + p] = static_cast<std::uint8_t>(p % 320 + p / 320);
    return bytes;
}

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

AnimationFixture::AnimationFixture() {
    vantrel::registerWindows(platform::forms());
    platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                             "false");
    platform::forms().show<vantrel::shell::Form1>();
}

vantrel::shell::Form1* AnimationFixture::mainWindow() const {
    return platform::forms().find<vantrel::shell::Form1>();
}

vantrel::animation::AniForm1* AnimationFixture::openMaker() const {
    return platform::forms().show<vantrel::animation::AniForm1>();
}

std::string AnimationFixture::placeLogo(const std::string& name, const Bytes& bytes) const {
    writeBytes(driveC() / "pics" / name, bytes);
    return "c:\\pics\\" + name;
}

std::string AnimationFixture::stored(const char* key) const {
    return platform::SettingsStore::forUser().read(kApplication, kSection, key, "<absent>");
}

void AnimationFixture::store(const char* key, const std::string& value) const {
    platform::SettingsStore::forUser().write(kApplication, kSection, key, value);
}

std::vector<fs::path> AnimationFixture::temporaryFiles() const {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(home() / "tmp"))
        if (entry.path().filename().string().starts_with("Qyv")) found.push_back(entry.path());
    return found;
}

fs::path AnimationFixture::onlyTemporaryFile() const {
    const std::vector<fs::path> found = temporaryFiles();
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? fs::path() : found.front();
}

void AnimationFixture::pressKey(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

void AnimationFixture::click(QWidget* target) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixture.h"

#include "platform/settings/SettingsStore.h"
#include "vantrel/Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// stored and store look under this application and section, so both names must match the ones the
// maker uses, or the tests would read and write settings that it never sees.
const char* kApplication = "Qyv Computer Applications";
const char* kSection = "Animated Logo Utility";

}  // namespace

AnimationFixture::AnimationFixture() {
    // The windows have to be registered before show can open one, and the setting is written first
    // so that it is in place when the main window loads.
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
    writeFile(driveC() / "pics" / name, bytes);
    return "c:\\pics\\" + name;
}

// The default tells a setting that was never written from one stored as empty text.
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

// A gtest ASSERT cannot be used in a function that returns a value, so a wrong count is only
// recorded. The empty path then avoids calling front() on an empty list.
fs::path AnimationFixture::onlyTemporaryFile() const {
    const std::vector<fs::path> found = temporaryFiles();
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? fs::path() : found.front();
}

// The event goes straight to the target and is handled before this returns. No release follows, so
// it suits only controls that act on the press.
void AnimationFixture::pressKey(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

void AnimationFixture::click(QWidget* target) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The release names the left button as its cause but reports no button as held, since it is
    // already up by then.
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

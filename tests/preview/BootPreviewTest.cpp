// SPDX-License-Identifier: GPL-3.0-or-later
#include "BootDisks.h"
#include "ChildProcess.h"
#include "DiskImages.h"
#include "ProgramFixture.h"

#include "platform/drives/DriveLinks.h"
#include "platform/settings/SettingsStore.h"
#include "vantrel/Windows.h"
#include "vantrel/preview/BootPreview.h"
#include "vantrel/preview/PreviewSettings.h"
#include "vantrel/shell/Form1.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QTest>

#include <csignal>
#include <fstream>
#include <functional>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;
using vantrel::preview::BootPreview;
using vantrel::shell::Form1;

namespace {

constexpr int kGenerousWaitMs = 120000;  // a deadline for a fault, never for a loaded machine

// The whole file is streamed through SHA-256, so two equal results mean the same bytes from start
// to end. Tests take one before the window opens and one after it has closed.
QByteArray checksumOf(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    in.open(QIODevice::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&in);
    return hash.result();
}

// Signal 0 delivers nothing; kill() only reports whether the process exists, and ESRCH is the
// answer for one that does not. A child that has ended but was not yet reaped still counts as
// existing, so true also means that QEMU was waited for. The pid must be positive, because kill()
// takes 0 and negative numbers as process groups.
bool processGone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Forces the alpha byte to 0xff so that a picture with an unused or different alpha still equals
// an opaque colour constant. The picture must not be null, since a null image has no centre pixel;
// showsRed() checks that first.
QRgb centreOf(const QPixmap& picture) {
    const QImage image = picture.toImage();
    return image.pixel(image.width() / 2, image.height() / 2) | 0xff000000;
}

// Runs the preview window against child processes in a prepared home folder. Message boxes and
// file dialogs go to `fakes`, and the window's time moves by advance(). Tests therefore choose
// between waitFor(), which leaves that time alone, and runUntil(), which moves it along with real
// time.
class BootPreviewTest : public ProgramFixture {
protected:
    BootPreviewTest() {
        vantrel::registerWindows(platform::forms());
        store().write("Zephalon Software", "Vantrel 3 by Kestrand", "first", "false");
        // Fixes software emulation, so that the tests run alike on hosts with and without KVM. The
        // first test's expected state caption depends on this value.
        store().write("Zephalon Software", vantrel::preview::kSection, "Accelerator", "tcg");
    }

    // Static, so that the lambdas without captures in the table of failing cases can call it too.
    static platform::SettingsStore store() { return platform::SettingsStore::forUser(); }

    // Returns the image's path for checksums and conversions. Calling it again links drive C to
    // the raw disk once more, which the loop over failing cases uses to undo the link of the case
    // before.
    fs::path bootDiskAsDriveC() {
        fs::path image = home() / "win95.img";
        test_images::makeColourBootDisk(image);
        platform::linkDrive('c', image);
        return image;
    }

    // Opens the window as the user does, through the View menu of the main window.
    BootPreview* openPreview() {
        Form1* main = platform::forms().show<Form1>();
        // Qt raises aboutToShow before an entry of an opened menu can be triggered, so the signal
        // comes first here as well.
        emit main->view->aboutToShow();
        main->vboot->trigger();
        return platform::forms().find<BootPreview>();
    }

    // Turns the event loop until `done` holds or a fault's deadline passes.
    static bool waitFor(const std::function<bool()>& done) {
        const QDeadlineTimer fault(kGenerousWaitMs);
        while (!done() && !fault.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Asks once more after the loop, so that a condition met in the last turn before the
        // deadline still counts.
        return done();
    }

    // Ticks the window's timer as the real clock would, so that a slow boot still has the
    // preview's whole time, until `done` holds or that time is up.
    bool runUntil(const std::function<bool()>& done) {
        // The strict comparison keeps the total advanced below the limit, so this loop cannot
        // itself bring on the time-limit stop. With a limit of 90 and a refresh of 30, for
        // example, it passes at 0 and 30 and ends at 60, one refresh short.
        for (int ms = 0; ms + BootPreview::kRefreshMs < BootPreview::kLimitMs;
             ms += BootPreview::kRefreshMs) {
            // A full refresh period of real time goes by before the window's clock is moved by the
            // same amount. Advancing first, or without the wait, would use up the preview's time
            // before QEMU had that long to boot.
            const QDeadlineTimer tick(BootPreview::kRefreshMs);
            while (!tick.hasExpired()) {
                if (done()) return true;
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            }
            advance(BootPreview::kRefreshMs);
        }
        return done();
    }

    bool showsRed(const BootPreview* preview) const {
        // The null check must come first: until a frame has arrived there is no pixel for
        // centreOf() to read.
        return !preview->Screen->picture().isNull() &&
               centreOf(preview->Screen->picture()) == test_images::kShownRed;
    }
};

// The boot code paints the screen red; the window shows it, the image is unchanged, and closing
// the window leaves no QEMU behind.
TEST_F(BootPreviewTest, ShowsTheScreenOfTheBootedDiskWritesNothingAndEndsQemuOnClose) {
    const fs::path image = bootDiskAsDriveC();
    // Taken before the window opens, as the reference for the comparison after QEMU has ended.
    const QByteArray before = checksumOf(image);
    BootPreview* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    // A message box also ends the wait, so a reported fault shows at once with its text in the
    // next assertion instead of using up the whole preview time.
    ASSERT_TRUE(runUntil([&] { return showsRed(preview) || !fakes.messageBoxes.texts.empty(); }))
        << preview->State->caption().toStdString();
    ASSERT_TRUE(fakes.messageBoxes.texts.empty()) << fakes.messageBoxes.texts.front().toStdString();
    EXPECT_TRUE(showsRed(preview));
    EXPECT_EQ(preview->State->caption(), "Running, on QEMU's emulation (no KVM).");
    EXPECT_TRUE(preview->Note->caption().isEmpty());
    EXPECT_TRUE(preview->SaveFrame->isEnabled());

    // The process id has to be read while the window lives; after the close there is no machine to
    // ask.
    const qint64 qemu = preview->machine().processId();
    preview->Close->click();
    // Runs the deletions that the close left for the event loop. `preview` must not be used from
    // here on.
    platform::testing::processDeferredDeletes();
    EXPECT_FALSE(platform::forms().isOpen<BootPreview>());
    EXPECT_TRUE(processGone(qemu));
    EXPECT_EQ(checksumOf(image), before);
}

// QEMU reads the other formats itself; each boots as the raw disk does and stays unchanged.
TEST_F(BootPreviewTest, ImagesInOtherFormatsBootUnchanged) {
    const fs::path raw = bootDiskAsDriveC();
    // Each entry holds a file name and the qemu-img options that produce it. "vpc" is QEMU's name
    // for VHD, and the fixed subformat keeps the disk's data flat, with a footer behind it.
    const std::vector<std::pair<const char*, std::vector<std::string>>> formats = {
        {"win95.vhd", {"-O", "vpc", "-o", "subformat=fixed"}},
        {"win95.qcow2", {"-O", "qcow2"}},
    };
    for (const auto& [name, convertTo] : formats) {
        SCOPED_TRACE(name);
        const fs::path image = home() / name;
        std::vector<std::string> arguments = {"convert", "-q", "-f", "raw"};
        arguments.insert(arguments.end(), convertTo.begin(), convertTo.end());
        arguments.insert(arguments.end(), {raw.string(), image.string()});
        ASSERT_EQ(runChild(ChildRun("qemu-img", arguments)).exitCode, 0);
        // Moves drive C from the raw disk, or from the previous pass's image, to this one. It must
        // happen before the window opens.
        platform::linkDrive('c', image);
        const QByteArray before = checksumOf(image);
        BootPreview* preview = openPreview();
        // The layer's own read-only export of the image, which read its format, is no machine.
        EXPECT_TRUE(preview->Note->caption().isEmpty()) << preview->Note->caption().toStdString();
        // Expectations rather than assertions, so that a format that fails still reaches the
        // unload below and the next format gets its turn.
        EXPECT_TRUE(runUntil([&] { return showsRed(preview) || !fakes.messageBoxes.texts.empty(); }));
        EXPECT_TRUE(fakes.messageBoxes.texts.empty());
        // The window has to go before the next pass, because only one of its name can be open and
        // choosing the entry again would merely raise the old one with the old image. It also ends
        // the machine before the checksum is compared.
        preview->unload();
        platform::testing::processDeferredDeletes();
        EXPECT_EQ(checksumOf(image), before);
    }
}

TEST_F(BootPreviewTest, SaveFrameWritesTheFrameShownAsAPng) {
    bootDiskAsDriveC();
    BootPreview* preview = openPreview();
    ASSERT_TRUE(runUntil([&] { return showsRed(preview) || !fakes.messageBoxes.texts.empty(); }));
    const fs::path target = home() / "frame.png";
    // The answer is queued before the click, since the save dialog is opened and answered while
    // the click is handled.
    fakes.fileDialogs.answers.emplace_back(QString::fromStdString(target.string()));
    // Taken directly before the click, with no turn of the event loop in between, so that the
    // saved frame and this one are the same.
    const QImage shown = preview->frame();
    preview->SaveFrame->click();

    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(target.string()), "PNG"));
    // A loaded PNG can have another pixel layout than the frame in memory. Bringing both to RGB32
    // makes this a comparison of the pixels alone.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(fakes.fileDialogs.requests.at(0).kind, platform::FileDialogRequest::Kind::Save);
}

TEST_F(BootPreviewTest, AMachineRunningOnTheImageGetsANoteAndNoRefusal) {
    const fs::path image = bootDiskAsDriveC();
    // The lock lasts as long as this descriptor is open, so it is taken before the window opens
    // and closed only at the end of the test.
    const int qemuLock = test_images::lockAsQemuDoes(image);
    ASSERT_GE(qemuLock, 0);
    BootPreview* preview = openPreview();
    // Checked before any waiting: the note has to be there as soon as the window is open, not only
    // once a frame arrives.
    EXPECT_TRUE(preview->Note->caption().contains("the preview shows the disk as last written"));
    // Any frame will do here, whatever its colour, because it already proves that QEMU opened the
    // image in spite of the lock.
    EXPECT_TRUE(waitFor([&] { return !preview->frame().isNull() || !fakes.messageBoxes.texts.empty(); }));
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
    ::close(qemuLock);
}

TEST_F(BootPreviewTest, AtTheTimeLimitQemuEndsAndTheLastFrameStays) {
    bootDiskAsDriveC();
    BootPreview* preview = openPreview();
    // waitFor() does not advance the window's clock, so the sums below start from a known point.
    // runUntil() would already have used part of the limit.
    ASSERT_TRUE(waitFor([&] { return !preview->frame().isNull() || !fakes.messageBoxes.texts.empty(); }));
    const qint64 qemu = preview->machine().processId();
    // The limit is approached in two steps: up to one refresh before it, where QEMU must still
    // run, and then the last refresh. Together they make exactly kLimitMs, which the captions show
    // as 1:30, or 90 seconds.
    advance(BootPreview::kLimitMs - BootPreview::kRefreshMs);
    EXPECT_FALSE(processGone(qemu));
    advance(BootPreview::kRefreshMs);
    EXPECT_TRUE(processGone(qemu));
    EXPECT_EQ(preview->Elapsed->caption(), "Elapsed: 1:30");
    // The one window of its name stays open: choosing the entry again would only raise it.
    EXPECT_EQ(
        preview->State->caption(),
        "Stopped after 1:30. Close the window and choose View > Boot Preview again to look once more.");
    EXPECT_FALSE(preview->Timer1->isEnabled());
    EXPECT_FALSE(preview->Screen->picture().isNull());
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

// What cannot start is reported once with QEMU's own words (or the package to install), and no
// QEMU stays behind.
TEST_F(BootPreviewTest, AQemuThatCannotStartIsReportedWithItsOwnMessageAndLeavesNothingRunning) {
    // `prepare` breaks one thing just before the window opens, and `message` is a part of the text
    // that the single message box must then contain.
    struct Case {
        const char* name;
        std::function<void(const fs::path& home)> prepare;
        const char* message;
    };
    // Kept because two of the cases point PATH at an empty folder, and later cases need qemu-img
    // again.
    const QByteArray path = qgetenv("PATH");
    const std::vector<Case> cases = {
        {"QEMU missing", [](const fs::path& home) { qputenv("PATH", (home / "empty").c_str()); },
         "Install the package qemu-system-x86"},
        {"qemu-img missing for an image in another format",
         [](const fs::path& home) {
             const fs::path image = home / "win95.qcow2";
             ASSERT_EQ(runChild(ChildRun("qemu-img", {"convert", "-q", "-O", "qcow2",
                                                      (home / "win95.img").string(), image.string()}))
                           .exitCode,
                       0);
             platform::linkDrive('c', image);
             // Only after the conversion above, which itself has to find qemu-img through PATH.
             qputenv("PATH", (home / "empty").c_str());
         },
         "install the package qemu-utils"},
        {"a CPU that QEMU does not know",
         [](const fs::path&) { store().write("Zephalon Software", "Boot Preview", "CPU", "pentium9"); },
         "unable to find CPU model 'pentium9'"},
        {"an image whose backing file is gone",
         [](const fs::path& home) {
             const fs::path backing = home / "base.img";
             test_images::makeColourBootDisk(backing);
             const fs::path overlay = home / "overlay.qcow2";
             ASSERT_EQ(runChild(ChildRun("qemu-img", {"create", "-q", "-f", "qcow2", "-b",
                                                      backing.string(), "-F", "raw", overlay.string()}))
                           .exitCode,
                       0);
             // The backing file must exist while qemu-img creates the overlay, as it is opened
             // then. Removing it afterwards leaves an overlay that is sound itself but names a
             // file that is gone.
             fs::remove(backing);
             platform::linkDrive('c', overlay);
         },
         "is an overlay whose backing file"},
        {"a backing file that QEMU would fetch over the network",
         [](const fs::path& home) {
             // Builds a chain of two: the overlay names base.qcow2, and only that names the
             // network address, so the refusal depends on following the chain. Option -u creates
             // an image without opening its backing file, so nothing is contacted here; the size
             // of 16M has to be given because it cannot be read from there.
             const fs::path base = home / "base.qcow2";
             const fs::path overlay = home / "overlay.qcow2";
             for (const auto& [image, backing, format] :
                  {std::tuple{base.string(), std::string("nbd://127.0.0.1:9/disk"), "raw"},
                   std::tuple{overlay.string(), base.string(), "qcow2"}})
                 ASSERT_EQ(runChild(ChildRun("qemu-img", {"create", "-q", "-f", "qcow2", "-u", "-b",
                                                          backing, "-F", format, image, "16M"}))
                               .exitCode,
                           0);
             platform::linkDrive('c', overlay);
         },
         "names nbd://127.0.0.1:9/disk as its backing file"},
    };
    for (const Case& failing : cases) {
        SCOPED_TRACE(failing.name);
        // Each case starts from a fresh raw disk on drive C. The second case also converts this
        // very file.
        bootDiskAsDriveC();
        fs::create_directories(home() / "empty");
        failing.prepare(home());
        fakes.messageBoxes.texts.clear();
        BootPreview* preview = openPreview();
        EXPECT_TRUE(waitFor([&] { return !fakes.messageBoxes.texts.empty(); }));
        // Restored as soon as the message is there and before the assertion below, which can leave
        // the test early.
        qputenv("PATH", path);
        ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
        EXPECT_TRUE(fakes.messageBoxes.texts.front().contains(failing.message))
            << fakes.messageBoxes.texts.front().toStdString();
        EXPECT_FALSE(preview->machine().isRunning());
        EXPECT_EQ(preview->State->caption(), "The machine could not start.");
        preview->unload();
        platform::testing::processDeferredDeletes();
        // Undoes the case with the unknown CPU, so that the cases after it fail for their own
        // reason. "pentium" is also what an absent key gives.
        store().write("Zephalon Software", "Boot Preview", "CPU", "pentium");
    }
}

}  // namespace

// A machine that ran and then ended on its own is said to have stopped, with QEMU's end.
TEST_F(BootPreviewTest, AQemuThatEndsWhileRunningIsReportedAndTheLastFrameStays) {
    bootDiskAsDriveC();
    BootPreview* preview = openPreview();
    ASSERT_TRUE(waitFor([&] { return !preview->frame().isNull() || !fakes.messageBoxes.texts.empty(); }));
    ASSERT_TRUE(fakes.messageBoxes.texts.empty()) << fakes.messageBoxes.texts.front().toStdString();
    ::kill(static_cast<pid_t>(preview->machine().processId()), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return !fakes.messageBoxes.texts.empty(); }));
    // SIGKILL leaves QEMU no chance to write anything, so the text can only tell how the process
    // ended. Comparing the whole list also proves that it was said once.
    EXPECT_EQ(fakes.messageBoxes.texts, std::vector<QString>{"QEMU ended on a signal."});
    EXPECT_EQ(preview->State->caption(), "The machine has stopped.");
    EXPECT_FALSE(preview->Timer1->isEnabled());
    EXPECT_FALSE(preview->Screen->picture().isNull());
}

// A machine that stops while QEMU goes on (KVM's internal error, as in a machine nested in
// another; a temporary folder with no space for its writes) is ended and said to have stopped,
// with the reason, and where KVM gave up the setting that avoids it; the last frame stays.
TEST_F(BootPreviewTest, AMachineThatStopsIsEndedAndTheReasonIsSaid) {
    struct Case {
        const char* accelerator;
        const char* stops;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"kvm", "internal-error after-frame", "KVM could not go on running it"},
        {"kvm", "internal-error at-start", "KVM could not go on running it"},
        {"tcg", "io-error after-frame", "has no space left for its writes"},
    };
    bootDiskAsDriveC();
    const fs::path standIn = home() / "qemu-stand-in";
    fs::create_directories(standIn);
    fs::create_symlink(QEMU_STAND_IN, standIn / "qemu-system-i386");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray(standIn.c_str()) + ':' + path);
    for (const Case& stopping : cases) {
        SCOPED_TRACE(stopping.stops);
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the window opens. Opening it again in the next pass replaces the old text.
        std::ofstream(standIn / "stops") << stopping.stops;
        store().write("Zephalon Software", "Boot Preview", "Accelerator", stopping.accelerator);
        fakes.messageBoxes.texts.clear();
        BootPreview* preview = openPreview();
        ASSERT_TRUE(waitFor([&] { return !fakes.messageBoxes.texts.empty(); }));
        ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
        const QString said = fakes.messageBoxes.texts.front();
        EXPECT_TRUE(said.startsWith("The machine stopped: ")) << said.toStdString();
        EXPECT_TRUE(said.contains(stopping.reason)) << said.toStdString();
        // Compares two truth values: the advice to use tcg must appear in the KVM cases and must
        // be missing in the tcg case, where it would be no help.
        EXPECT_EQ(said.contains("set the Boot Preview setting Accelerator to tcg"),
                  std::string_view(stopping.accelerator) == "kvm")
            << said.toStdString();
        EXPECT_EQ(preview->State->caption(), "The machine has stopped.");
        EXPECT_FALSE(preview->Timer1->isEnabled());
        EXPECT_FALSE(preview->machine().isRunning());
        // The last frame is blue in each case, the one that stops at the start included, so the
        // window must keep a frame there too.
        EXPECT_EQ(centreOf(preview->Screen->picture()), QColor(Qt::blue).rgb());
        preview->unload();
        platform::testing::processDeferredDeletes();
    }
    qputenv("PATH", path);
}

// A guest that switches the machine off ends QEMU without a word: the window says what happened.
TEST_F(BootPreviewTest, AMachineThatSwitchesItselfOffIsSaidToHaveDoneSo) {
    const fs::path image = home() / "win95.img";
    test_images::makePowerOffBootDisk(image);
    platform::linkDrive('c', image);
    BootPreview* preview = openPreview();
    // The window's clock stands still in this wait, so the message cannot come from reaching the
    // time limit.
    ASSERT_TRUE(waitFor([&] { return !fakes.messageBoxes.texts.empty(); }));
    EXPECT_EQ(fakes.messageBoxes.texts, std::vector<QString>{"The machine switched itself off."});
    EXPECT_FALSE(preview->machine().isRunning());
    EXPECT_FALSE(preview->Timer1->isEnabled());
}

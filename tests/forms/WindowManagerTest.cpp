// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in a real X server under openbox (see CMakeLists.txt): the window manager's frame is real.
#include "platform/forms/Form.h"
#include "platform/forms/MessageBoxWindow.h"
#include "platform/forms/Twips.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

platform::FormDesign design(platform::Border border) {
    platform::FormDesign d{QStringLiteral("Probe"), border, {4455, 1605}};
    d.controlBox = border != platform::Border::FixedDialog;
    return d;
}

// Waits until Qt knows the frame that the window manager put around the window.
QRect framed(const QWidget& window) {
    for (int tries = 0; tries < 200 && window.frameGeometry() == window.geometry(); ++tries)
        QTest::qWait(10);
    return window.frameGeometry();
}

// The centring rule holds for the outer size that the window manager really gives the window.
TEST(WindowManager, WindowsAreCentredOnTheirRealFrame) {
    using platform::Border;
    const QSize screen = platform::screenTwips();
    for (const Border border :
         {Border::FixedSingle, Border::FixedDialog, Border::Sizable, Border::FixedToolWindow}) {
        platform::Form window(design(border));
        window.centre();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << int(border);
        const QRect frame = framed(window);
        ASSERT_NE(frame, window.geometry()) << "no frame: " << int(border);
        const QPoint expected(
            platform::toPixels(platform::centredOffset(screen.width(), platform::toTwips(frame.width()))),
            platform::toPixels(
                platform::centredOffset(screen.height(), platform::toTwips(frame.height()))));
        EXPECT_EQ(frame.topLeft(), expected)
            << int(border) << ": frame " << frame.width() << " x " << frame.height();
    }
}

// A window centred in its load step but shown only later, after another window was mapped in
// the meantime (a message box in the load step while a timer opens another window), is still
// centred when it first shows.
TEST(WindowManager, AWindowShownLongAfterItsLoadStepIsCentredWhenItShows) {
    platform::Form late(design(platform::Border::FixedSingle));
    late.centre();
    platform::Form meantime(design(platform::Border::FixedDialog));
    meantime.centre();
    meantime.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meantime));
    framed(meantime);

    late.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&late));
    const QRect frame = framed(late);
    const QSize screen = platform::screenTwips();
    const QPoint expected(
        platform::toPixels(platform::centredOffset(screen.width(), platform::toTwips(frame.width()))),
        platform::toPixels(platform::centredOffset(screen.height(), platform::toTwips(frame.height()))));
    EXPECT_EQ(frame.topLeft(), expected) << frame.width() << " x " << frame.height();
}

// A short text must not cut the caption: the box is as wide as its title bar needs.
TEST(WindowManager, AMessageBoxIsWideEnoughForItsCaption) {
    QCoreApplication::setApplicationName(QStringLiteral("Zephalon Vantrel 32"));
    const std::unique_ptr<QMessageBox> box = platform::desktopMessageBox(QStringLiteral("x"));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QFont captionFont = box->font();
    captionFont.setBold(true);
    const int caption = QFontMetrics(captionFont).horizontalAdvance(box->windowTitle());
    EXPECT_GE(box->width(), caption + 4 * QFontMetrics(captionFont).height()) << box->width();
    EXPECT_GE(box->width(), platform::titleBarWidth(box->windowTitle(), *box));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogoFormFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each swatch is clicked twice, first with a cancelled dialog, then with a chosen colour, to show
// that only a choice reaches the field, the options and the preview.
TEST_F(LogoFormTest, TheSwatchesOpenTheColourDialogOnTheirColour) {
    LogoForm* form = openOnPhoto();
    // The band has to be on before its second colour is tried. Waiting for the preview leaves the
    // form idle, without which the check after the cancel could not tell a new conversion from
    // this one.
    form->Animate->click();
    waitForPreview(form);
    struct Case {
        QPushButton* swatch;
        QLineEdit* box;
        QRgb before;
    };
    for (const Case& c : {Case{form->BackSwatch, form->Back, qRgb(0, 0, 0)},
                          Case{form->Band2Swatch, form->Band2, qRgb(0x28, 0xaa, 0xff)}}) {
        // Taken in order: the first click is cancelled, the second gets #123456.
        fakes.colourDialogs.answers = {std::nullopt, qRgb(0x12, 0x34, 0x56)};
        // Requests pile up over the rounds: the first goes from 0 to 2, the second from 2 to 4.
        const std::size_t asked = fakes.colourDialogs.requests.size();
        c.swatch->click();
        EXPECT_FALSE(form->isConverting()) << "a cancel changes nothing";
        c.swatch->click();
        ASSERT_EQ(fakes.colourDialogs.requests.size(), asked + 2);
        EXPECT_EQ(fakes.colourDialogs.requests[asked].colour, c.before);
        EXPECT_EQ(c.box->text(), "#123456");
        EXPECT_TRUE(form->isConverting());
        // The next round's check after its cancel needs an idle form again.
        waitForPreview(form);
    }
    EXPECT_EQ(form->options().background, qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(form->options().band->second, qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(previewOf(form), expectedPreview(form));
}

// As on Windows 95, Enter presses the focused button: a swatch opens its colour dialog, and the
// window's default button Save is not pressed.
TEST_F(LogoFormTest, EnterOnAFocusedSwatchOpensItsColourDialog) {
    LogoForm* form = openOnPhoto();
    waitForPreview(form);
    ASSERT_TRUE(form->Save->isEnabled());
    // The swatch takes the focus, and with it the default frame, only in an active window.
    QApplication::setActiveWindow(form);
    form->BackSwatch->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(form->BackSwatch->isDefault()) << "the focused swatch has the default frame";
    fakes.colourDialogs.answers = {std::nullopt};
    // Save would ask for a file name, so an unchanged count of file dialogs shows that it was not
    // pressed.
    const std::size_t saves = fakes.fileDialogs.requests.size();
    QTest::keyClick(form->BackSwatch, Qt::Key_Return);
    EXPECT_EQ(fakes.colourDialogs.requests.size(), 1u);
    EXPECT_EQ(fakes.fileDialogs.requests.size(), saves);
}

// As mklogo takes them; a text that is no colour, once left, is said and gives way.
TEST_F(LogoFormTest, ColoursAreTypedAsMklogoTakesThemAndWhatIsNoColourIsSaid) {
    LogoForm* form = openOnPhoto();
    // Checked again at the end: neither the typed colours nor the rejected one may disturb another
    // choice.
    form->FitStretch->click();
    focusIn(form, form->Back);
    // Names are taken in any case, and each digit of the short form is doubled: #0F0 is 00, FF,
    // 00. The last entry is the colour that the rejected text later gives way to.
    const std::pair<const char*, QRgb> typed[] = {{"navy", qRgb(0, 0, 128)},
                                                  {"RebeccaPurple", qRgb(0x66, 0x33, 0x99)},
                                                  {"#0F0", qRgb(0, 255, 0)},
                                                  {"#FF0000", qRgb(255, 0, 0)}};
    for (const auto& [text, colour] : typed) {
        form->Back->selectAll();
        QTest::keyClicks(form->Back, text);
        EXPECT_EQ(form->options().background, colour) << text;
        EXPECT_EQ(form->BackSwatch->colour(), colour) << text;
    }
    // Half-typed text such as "nav" names no colour either, yet nothing is said while the field
    // keeps the focus.
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
    form->Back->selectAll();
    QTest::keyClicks(form->Back, "transparent");
    // Leaving the field is what has its text judged: one beep, one message, and the last good
    // colour back in the box.
    QTest::keyClick(form->Back, Qt::Key_Tab);
    EXPECT_EQ(form->Back->text(), "#FF0000");
    EXPECT_EQ(form->options().background, qRgb(255, 0, 0));
    EXPECT_EQ(fakes.beeper.count, 1);
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    EXPECT_EQ(fakes.messageBoxes.texts[0],
              "\"transparent\" is not a colour; the colour stays #FF0000.\n\n"
              "Type a colour name such as navy, #RGB or #RRGGBB.");
    EXPECT_EQ(form->options().fit, vantrel::logo::Fit::Stretch);
}

// Save, pressed by Enter in a field that names no colour, says so first and saves nothing.
TEST_F(LogoFormTest, SaveFromAFieldThatNamesNoColourSavesNothing) {
    LogoForm* form = openOnPhoto();
    form->Animate->click();
    waitForPreview(form);
    focusIn(form, form->Band1);
    form->Band1->selectAll();
    // Two digits fit neither #RGB nor #RRGGBB, so Band1 goes back to #000C30, the colour it had
    // before the typing.
    QTest::keyClicks(form->Band1, "#12");
    QTest::keyClick(form->Band1, Qt::Key_Return);
    EXPECT_TRUE(fakes.fileDialogs.requests.empty());
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    EXPECT_TRUE(fakes.messageBoxes.texts[0].startsWith(
        QLatin1String("\"#12\" is not a colour; the colour stays #000C30.")))
        << fakes.messageBoxes.texts[0].toStdString();
    EXPECT_EQ(form->Band1->text(), "#000C30");
    EXPECT_TRUE(platform::forms().isOpen<LogoForm>());
}

}  // namespace

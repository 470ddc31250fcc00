#include "ProgramFixture.h"

#include "platform/core/SettingsStore.h"
#include "vantrel/Windows.h"
#include "vantrel/convert/LogoForm.h"
#include "vantrel/shell/Form1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using vantrel::convert::LogoForm;
using vantrel::shell::Form1;

namespace {

namespace fs = std::filesystem;

class LogoFormTest : public ProgramFixture {
protected:
    LogoFormTest() {
        vantrel::registerWindows(platform::forms());
        platform::SettingsStore::forUser().write("Zephalon Software", "Vantrel 3 by Kestrand", "first",
                                                 "false");
        platform::forms().show<Form1>();
    }

    Form1* mainWindow() const { return platform::forms().find<Form1>(); }

    // A 4:3 photo-like PNG on the sandbox drive, as a DOS path.
    QString placePhoto(const char* name) const {
        QImage photo(640, 480, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(photo.rect(), QLinearGradient(0, 0, 640, 480));
        painter.setBrush(Qt::red);
        painter.drawEllipse(QPoint(320, 240), 150, 150);
        painter.end();
        fs::create_directories(driveC() / "pics");
        EXPECT_TRUE(photo.save(QString::fromStdString((driveC() / "pics" / name).string())));
        return QStringLiteral("c:\\pics\\") + QLatin1String(name);
    }

    // The selection steps' size warning and beep are the main window's, not the maker's.
    void select(const QString& path) {
        mainWindow()->selectPath(path);
        fakes.messageBoxes.texts.clear();
        fakes.beeper.count = 0;
    }

    LogoForm* openFromToolsMenu() const {
        mainWindow()->mklogo->trigger();
        return platform::forms().find<LogoForm>();
    }

    // The maker opened on a photo that the main window has selected.
    LogoForm* openOnPhoto() {
        select(placePhoto("photo.png"));
        return openFromToolsMenu();
    }

    // Keys go to the control as they would in the active window.
    static void focusIn(LogoForm* form, QWidget* control) {
        QApplication::setActiveWindow(form);
        control->setFocus(Qt::TabFocusReason);
    }

    void answerDialog(std::optional<QString> answer) {
        fakes.fileDialogs.answers.push_back(std::move(answer));
    }

    static QImage previewOf(const LogoForm* form) { return form->Preview->picture().toImage(); }
};

TEST_F(LogoFormTest, OpensFromTheLastToolsItemWithTheMainWindowsSelection) {
    EXPECT_EQ(mainWindow()->Tools->actions().constLast()->text(), "Make Logo From &Picture...");
    LogoForm* form = openOnPhoto();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Src->text(), "c:\\pics\\photo.png");
    EXPECT_TRUE(form->Save->isEnabled());
    const QImage preview = previewOf(form);
    EXPECT_EQ(preview.width() * 3, preview.height() * 4);  // as the 4:3 screen shows it
    EXPECT_TRUE(fakes.messageBoxes.texts.empty());
}

TEST_F(LogoFormTest, WithoutASelectionThereIsNothingToSave) {
    LogoForm* form = openFromToolsMenu();
    EXPECT_TRUE(form->Src->text().isEmpty());
    EXPECT_FALSE(form->Save->isEnabled());
    EXPECT_TRUE(form->Preview->picture().isNull());
}

TEST_F(LogoFormTest, SaveWritesTheLogoWhereAskedAndMakesItTheSelection) {
    LogoForm* form = openOnPhoto();
    answerDialog(QStringLiteral("c:\\pics\\photo.sys"));
    form->Save->click();
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1u);
    EXPECT_EQ(fakes.fileDialogs.requests[0].kind, platform::FileDialogRequest::Kind::Save);
    EXPECT_EQ(fakes.fileDialogs.requests[0].fileName, "c:\\pics\\photo.sys");
    EXPECT_EQ(fs::file_size(driveC() / "pics" / "photo.sys"), 129078u);
    EXPECT_FALSE(platform::forms().isOpen<LogoForm>());
    EXPECT_EQ(mainWindow()->selectedPath(), "c:\\pics\\photo.sys");
    EXPECT_TRUE(mainWindow()->chstart->isEnabled());
    EXPECT_TRUE(fakes.messageBoxes.texts.empty()) << "a logo draws no size warning";
}

TEST_F(LogoFormTest, ACancelledSaveOrTheSourceAsTargetWritesNothing) {
    LogoForm* form = openOnPhoto();
    const std::string photo = readFile(driveC() / "pics" / "photo.png");
    answerDialog(std::nullopt);
    form->Save->click();
    answerDialog(QStringLiteral("C:\\PICS\\PHOTO.PNG"));
    form->Save->click();
    EXPECT_EQ(fakes.beeper.count, 1);
    EXPECT_TRUE(platform::forms().isOpen<LogoForm>());
    EXPECT_EQ(readFile(driveC() / "pics" / "photo.png"), photo);
    EXPECT_EQ(fs::directory_iterator(driveC() / "pics")->path().filename(), "photo.png");
}

TEST_F(LogoFormTest, FailuresShowTheirNumberAndPath) {
    const QString photo = placePhoto("photo.png");
    LogoForm* form = openFromToolsMenu();
    focusIn(form, form->Src);
    QTest::keyClicks(form->Src, "c:\\pics\\missing.png");
    QTest::keyClick(form->Src, Qt::Key_Tab);
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 1u);
    EXPECT_EQ(fakes.messageBoxes.texts[0],
              "Run-time error '53':\n\nFile not found: c:\\pics\\missing.png");
    EXPECT_FALSE(form->Save->isEnabled());

    // Enter reads the picture typed, then presses Save.
    form->Src->selectAll();
    QTest::keyClicks(form->Src, photo);
    answerDialog(QStringLiteral("c:\\nowhere\\photo.sys"));
    QTest::keyClick(form->Src, Qt::Key_Return);
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1u);
    ASSERT_EQ(fakes.messageBoxes.texts.size(), 2u);
    EXPECT_TRUE(fakes.messageBoxes.texts[1].startsWith("Run-time error '76':"))
        << fakes.messageBoxes.texts[1].toStdString();
    EXPECT_TRUE(fakes.messageBoxes.texts[1].contains("c:\\nowhere\\photo.sys"));
    EXPECT_TRUE(platform::forms().isOpen<LogoForm>());
}

TEST_F(LogoFormTest, TheBandCyclesInThePreviewEvery70Milliseconds) {
    LogoForm* form = openOnPhoto();
    EXPECT_FALSE(form->Timer1->isEnabled());
    EXPECT_FALSE(form->Entry->isEnabled());
    form->Animate->click();
    form->Entry->setValue(246);  // a run of ten entries
    ASSERT_TRUE(form->Timer1->isEnabled());
    EXPECT_EQ(form->Timer1->interval(), 70);
    EXPECT_EQ(form->options().band->startingEntry, 246);
    const QImage first = previewOf(form);
    advance(70);
    const QImage second = previewOf(form);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.copy(0, 0, first.width(), first.height() / 2),
              second.copy(0, 0, first.width(), first.height() / 2))
        << "only the band moves";
    advance(9 * 70);
    EXPECT_EQ(previewOf(form), first) << "ten entries come round in ten ticks";
    form->Animate->click();
    EXPECT_FALSE(form->Timer1->isEnabled());
}

TEST_F(LogoFormTest, ColoursAreTypedAsHashAndSixDigitsAndBadOnesGiveWay) {
    LogoForm* form = openOnPhoto();
    form->FitStretch->click();
    focusIn(form, form->Back);
    form->Back->selectAll();
    QTest::keyClicks(form->Back, "#FF0000");
    EXPECT_EQ(form->options().background, qRgb(255, 0, 0));
    form->Back->selectAll();
    QTest::keyClicks(form->Back, "reddish");
    QTest::keyClick(form->Back, Qt::Key_Tab);
    EXPECT_EQ(form->Back->text(), "#FF0000");
    EXPECT_EQ(form->options().fit, vantrel::logo::Fit::Stretch);
}

TEST_F(LogoFormTest, KeyboardWorksAsInAWindows95Dialog) {
    LogoForm* form = openOnPhoto();
    form->Animate->click();
    focusIn(form, form->Src);
    const QWidget* expected[] = {form->Pick,    form->FitContain, form->Back,  form->Dither,
                                 form->Animate, form->Entry,      form->Band1, form->Band2,
                                 form->Save,    form->Close,      form->Src};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
    struct Key {
        Qt::Key key;
        QWidget* focused;
    };
    for (const Key k : {Key{Qt::Key_B, form->Back}, Key{Qt::Key_E, form->Entry},
                        Key{Qt::Key_L, form->Band1}, Key{Qt::Key_P, form->Src}}) {
        QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), k.focused) << char(k.key);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(form->FitCover->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(platform::forms().isOpen<LogoForm>());
}

}  // namespace

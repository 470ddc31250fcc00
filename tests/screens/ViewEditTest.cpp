// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreensFixture.h"

#include <gmock/gmock.h>

#include <QMenu>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Runs the main window's view actions, its bitmap edit action and clicks on the preview, then
// checks the preview colour, the messages and the paths handed to "start". The selection shown in
// Label1 is what chstart copies and ebitmap opens; a view changes the preview but not the
// selection. The bitmaps differ in colour, so previewColour() tells which file was loaded.
// Messages and starts pile up in the fakes, so the checks depend on the order of the steps.
const QString kViewFailure = QStringLiteral(
    "Error, -the file could not be found.  Try selecting a file, should this problem persist "
    "contact Zephalon");
const QString kStartupDefault = QStringLiteral("The startup screen is set to default.");

class ViewEditTest : public ScreensFixture {
protected:
    void selectLogo() {
        selection = writeSelection("logo.bmp", logoBitmap(kSelectedColour));
        chooseInDialog(text(selection));
    }
    fs::path selection;
};

TEST_F(ViewEditTest, ViewsShowTheInstalledScreensAndLeaveTheSelection) {
    selectLogo();
    // Installing the selection leaves chshut disabled while chstart stays enabled, which lets the
    // checks below notice a view that resets either button.
    main->chshut->click();
    // Overwritten after the click in another colour, so the view must read the file as it is now
    // to show kShutdownColour.
    writeFile(shutdownScreen(), logoBitmap(kShutdownColour));
    writeFile(startupScreen(), logoBitmap(kStartupColour));

    main->vstart->trigger();
    EXPECT_EQ(previewColour(), kStartupColour);
    main->Vshut->trigger();
    EXPECT_EQ(previewColour(), kShutdownColour);
    main->Voff->trigger();
    EXPECT_EQ(previewColour(), kTurnOffColour);

    EXPECT_EQ(main->Label1->caption(), shownPath(selection));
    EXPECT_TRUE(main->chstart->isEnabled());
    EXPECT_FALSE(main->chshut->isEnabled());
    // The preview holds the turn-off screen by now, yet both the copy and the edit must take the
    // selection.
    main->chstart->click();
    EXPECT_TRUE(holds(startupScreen(), logoBitmap(kSelectedColour))) << "Change copies the selection";
    main->ebitmap->trigger();
    EXPECT_EQ(fakes.launcher.started, QStringList{shownPath(selection)});
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(ViewEditTest, AViewThatCannotLoadSaysSoAndKeepsThePreview) {
    selectLogo();
    // Label2 names the folder of the shutdown and turn-off screens, so a folder that does not
    // exist makes both views fail.
    main->Label2->setCaption(QStringLiteral("c:\\nowhere\\"));
    main->Vshut->trigger();
    main->Voff->trigger();
    main->vstart->trigger();  // no startup screen: the built-in one is in use
    EXPECT_THAT(messages(), ElementsAre(kViewFailure, kViewFailure, kStartupDefault));

    // The fake keeps every text, so the earlier three would otherwise count in the next
    // ElementsAre.
    fakes.messageBoxes.texts.clear();
    main->Label2->setCaption(QStringLiteral("c:\\windows\\"));
    writeFile(turnOffScreen(), "damaged");
    // A startup screen that exists but is damaged gets its own message, unlike a missing one; the
    // turn-off view uses the same text for both cases.
    writeFile(startupScreen(), "damaged");
    main->Voff->trigger();
    main->vstart->trigger();
    EXPECT_THAT(
        messages(),
        ElementsAre(kViewFailure, "The startup screen file C:\\logo.sys cannot be read as a picture."));
    EXPECT_EQ(previewColour(), kSelectedColour);
    EXPECT_EQ(main->Label1->caption(), shownPath(selection));
}

// The path reaches "start" as one argument, exactly as selected: nothing in it is run.
TEST_F(ViewEditTest, EditHandsTheSelectedPathToStartUnchanged) {
    // The slash puts the quotes, spaces and shell characters into a folder name, and the file name
    // adds letters outside ASCII.
    const fs::path odd = writeSelection("my \"best\" pics; $(touch hacked) `id` & |x|/Überlogo ñ.bmp",
                                        logoBitmap(kSelectedColour));
    dropFiles({text(odd)});  // through a file URL, as a file manager sends it
    EXPECT_EQ(main->Label1->caption(), shownPath(odd));
    EXPECT_EQ(previewColour(), kSelectedColour);
    main->ebitmap->trigger();
    clickPreview(Qt::LeftButton);
    // One entry comes from the edit action and one from the left click on the preview.
    EXPECT_EQ(fakes.launcher.started, (QStringList{shownPath(odd), shownPath(odd)}));
    EXPECT_TRUE(fakes.launcher.programs.empty());

    main->chstart->click();
    EXPECT_TRUE(holds(startupScreen(), logoBitmap(kSelectedColour)));
    // A shell that ran the $(...) part of the path would leave this file in the current folder.
    EXPECT_FALSE(fs::exists(fs::current_path() / "hacked"));
    EXPECT_THAT(messages(), IsEmpty());
}

// The label's prompt is no file: with nothing selected, also while a view fills the preview, a
// click hands nothing to "start".
TEST_F(ViewEditTest, BeforeAnySelectionTheClickStartsNothingAndTheRightPressShowsEdit) {
    clickPreview(Qt::LeftButton);
    writeFile(startupScreen(), logoBitmap(kStartupColour));
    main->vstart->trigger();
    clickPreview(Qt::LeftButton);
    EXPECT_TRUE(fakes.launcher.started.isEmpty()) << fakes.launcher.started.join(' ').toStdString();

    clickPreview(Qt::RightButton);
    EXPECT_TRUE(main->edit->isVisible());
    EXPECT_FALSE(main->File->isVisible());
    EXPECT_FALSE(main->ebitmap->isEnabled());
    // The popup is put away so that it does not outlive the checks.
    main->edit->hide();
    EXPECT_TRUE(fakes.launcher.started.isEmpty());
    EXPECT_TRUE(fakes.launcher.programs.empty());
    EXPECT_THAT(messages(), IsEmpty());
}

}  // namespace

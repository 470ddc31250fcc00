// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "vantrel/names/FormNames.h"
#include "vantrel/screens/ScreenSlots.h"
#include "vantrel/state/MainWindowState.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

#include <optional>

// The main window. Its labels are the program's shared state: Label1 the selected path,
// Label2 the Windows directory setting, Label4 the program directory setting, first the
// first-run flag. The other windows read and write them through state::MainWindowState.
namespace vantrel::shell {

class Form1 : public platform::Form, public state::MainWindowState {
    Q_OBJECT

public:
    static constexpr platform::FormName formName = names::Form1;
    Form1();
    void Form_Load() override;

    QString selectedPath() const override { return Label1->caption(); }
    bool hasSelection() const override { return selectedPath() != state::selectionPrompt(); }
    // A picture that the loader cannot read is refused with a message: the label, the preview and
    // the buttons keep the last pick.
    void selectPath(const QString& path) override;
    QString windowsDirectory() const override { return Label2->caption(); }
    void setWindowsDirectory(const QString& folder) override { Label2->setCaption(folder); }
    QString programDirectory() const override { return Label4->caption(); }
    void setProgramDirectory(const QString& folder) override { Label4->setCaption(folder); }
    bool isFirstRun() const override { return first->caption() == QLatin1String("true"); }
    void setFirstRun(bool firstRun) override {
        first->setCaption(QLatin1String(firstRun ? "true" : "false"));
    }

    platform::Image* open;
    QGroupBox* Frame2;
    platform::Label* Label1;
    QPushButton* Get_File_Path;
    platform::Label* Label3;
    QGroupBox* Frame1;
    QPushButton* chstart;
    QPushButton* Command2;
    QPushButton* chshut;
    QPushButton* Command3;
    QPushButton* choff;
    QPushButton* Command5;
    QPushButton* animate;
    QPushButton* Command4;
    platform::Label* Label2;
    platform::Label* Label4;
    platform::Label* first;
    platform::Timer* Timer1;

    QMenu* File;
    QAction* Openf;
    QMenu* Restore;
    QAction* Restoreall;
    QAction* turnoff;
    QAction* shutdown;
    QAction* startup;
    QMenu* internet;
    QAction* web;
    QAction* mail;
    QAction* Exit;
    QMenu* edit;
    QAction* ebitmap;
    QMenu* Tools;
    QAction* configw;
    QAction* animake;
    QAction* drivec;
    QAction* mklogo;
    QMenu* view;
    QAction* vstart;
    QAction* Vshut;
    QAction* Voff;
    QAction* vboot;
    QMenu* Help;
    QAction* contents;
    QAction* instructions;
    QAction* support;
    QAction* about;

protected:
    void closeBoxPressed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    void setTabOrder();
    void connectHandlers();

    void Timer1_Timer();
    void Form_MouseDown(const QPoint& globalPosition);
    void animate_Click();
    void animake_Click();
    void drivec_Click();
    void mklogo_Click();
    void configw_Click();
    void Command4_Click();
    void instructions_Click();
    void about_Click();
    void Exit_Click();
    void contents_Click();
    void support_Click();
    void mail_Click();
    void web_Click();

    // Picture selection: every assignment to Label1's caption runs the selection steps.
    void Label1_Change();
    void Get_File_Path_Click();
    void Openf_Click();
    void open_OLEDragDrop(const QStringList& droppedFiles);
    void selectByDialog();
    // Selects a picture that can be read; else says why not, and selects nothing.
    std::optional<QString> selectIfReadable(const QString& path);
    QPixmap pictureForPreview(const QString& path) const;

    // The three screen slots.
    void chstart_Click();
    void chshut_Click();
    void choff_Click();
    void Command2_Click();
    void Command3_Click();
    void Command5_Click();
    void startup_Click();
    void shutdown_Click();
    void turnoff_Click();
    void Restoreall_Click();
    void changeScreen(screens::Slot slot, QPushButton* changeButton);
    void restoreStartupScreen();
    void restoreScreen(screens::Slot slot, const char* failureMessage);
    screens::Directories directories() const;

    // Viewing the installed screens and handing the selection to its outside program.
    void vstart_Click();
    void Vshut_Click();
    void Voff_Click();
    void vboot_Click();
    void enableBootPreview();
    void ebitmap_Click();
    void open_Click();
    void open_MouseDown();
    void viewScreen(screens::Slot slot);
    void editSelectedPicture();

    // The picture that a way in has just read to decide on it, for the steps that its caption
    // then starts, so that a large photo is not read twice. Set only while the caption is set.
    struct ReadPick {
        QString path;
        QPixmap picture;
    };
    std::optional<ReadPick> readPick_;
};

}  // namespace vantrel::shell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "install/FileTable.h"
#include "install/InstallationReport.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/startmenu/RegEdit.h"

#include <memory>
#include <string_view>

// The installation window: two seconds after it opens it expands the files into the destination,
// one after the other with their progress, makes the Start-menu group and its two shortcuts, and
// opens the completion window. Every step is checked, and what could not be made is reported
// there.
namespace install {

class Form2 : public platform::Form {
    Q_OBJECT

public:
    static constexpr platform::FormName formName{"Form2"};
    Form2();
    ~Form2() override;
    void Form_Load() override;

    platform::Label* Location1;
    platform::Label* location;
    platform::Label* progress;
    QGroupBox* Frame1;
    platform::Label* filename;
    platform::Timer* Timer1;
    std::unique_ptr<platform::RegEdit> RegEdit1;

    const InstallationReport& report() const { return report_; }

protected:
    // No control box: the window manager's close request (Alt+F4) is ignored.
    void closeBoxPressed() override {}

private:
    void Timer1_Timer();
    void installFile(const InstallationFile& file, const QString& destination);
    void expandInto(const InstallationFile& file, const QString& destination);
    void readProgramsFolder();
    void createGroupFolder();
    bool createShortcut(const QString& title, std::string_view installedName);

    InstallationReport report_;
};

}  // namespace install

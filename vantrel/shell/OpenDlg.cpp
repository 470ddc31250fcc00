#include "vantrel/shell/OpenDlg.h"

namespace vantrel::shell {

namespace {

platform::FormDesign design() {
    platform::FormDesign d;
    d.caption = QStringLiteral("Open File");
    d.clientTwips = {1980, 765};
    return d;
}

}  // namespace

OpenDlg::OpenDlg() : Form(design()) {}

void OpenDlg::Form_Load() { centre(); }

}  // namespace vantrel::shell

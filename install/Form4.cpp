#include "install/Form4.h"

#include "install/Pictures.h"

namespace install {

namespace {

platform::FormDesign design() {
    platform::FormDesign d;
    d.caption = QStringLiteral("Zephalon Setup");
    d.border = platform::Border::FixedDialog;
    d.clientTwips = {3810, 1080};
    d.controlBox = false;
    d.minButton = false;
    d.maxButton = false;
    d.showInTaskbar = false;
    return d;
}

}  // namespace

Form4::Form4() : Form(design()) {
    setWindowIcon(pictures::installerIcon());
    // A picture box shows its picture unscaled from its top left corner.
    Picture1 = new QLabel(client());
    platform::place(Picture1, {240, 240, 615, 615});
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(pictures::installerIconPicture());
    Label1 = new platform::Label(client(), QStringLiteral("Setup Is Initializing..."),
                                 {1440, 120, 1815, 255}, Qt::AlignHCenter);
    Label2 = new platform::Label(client(), QStringLiteral("Zephalon Setup Toolkit 1.00"),
                                 {1080, 480, 2655, 375}, Qt::AlignHCenter);
}

void Form4::Form_Load() { centre(); }

}  // namespace install

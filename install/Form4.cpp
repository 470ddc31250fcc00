// SPDX-License-Identifier: GPL-3.0-or-later
#include "install/Form4.h"

#include "install/Pictures.h"

namespace install {

namespace {

// Builds a small fixed-size notice with an icon on the left and two centred lines of text. The
// constructor makes the controls as children of the client area, placed in twips, and loading the
// form only centres it.
platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Zephalon Setup"),
        .border = platform::Border::FixedDialog,
        .clientTwips = {3810, 1080},
        .controlBox = false,
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
    };
}

}  // namespace

Form4::Form4() : Form(design()) {
    setWindowIcon(pictures::installerIcon());
    // A picture box shows its picture unscaled from its top left corner.
    Picture1 = new QLabel(client());
    Picture1->setAccessibleName(QStringLiteral("Setup icon"));
    // 615 twips are 41 pixels at 96 dpi, so the 32-pixel icon fits unscaled, and the box ends at
    // 855, left of both labels.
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

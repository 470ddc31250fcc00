// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/help/info.h"

#include "platform/forms/Handlers.h"
#include "vantrel/help/Contact.h"
#include "vantrel/help/HelpCommands.h"
#include "vantrel/resources/Identity.h"

namespace vantrel::help {

namespace {

platform::FormDesign design() {
    return {
        .caption = QStringLiteral("Information..."),
        .border = platform::Border::FixedSingle,
        .clientTwips = {5940, 3675},
        .minButton = false,
        .maxButton = false,
    };
}

platform::Label* centredLabel(QWidget* parent, const QString& caption,
                              const platform::TwipsGeometry& geometry) {
    return new platform::Label(parent, caption, geometry, Qt::AlignHCenter);
}

// The links show their address after one blank.
platform::LinkLabel* linkLabel(QWidget* parent, const char* address,
                               const platform::TwipsGeometry& geometry) {
    // The blank is part of the caption alone: the double-click handlers do not read the caption
    // back but leave the target to HelpCommands.
    return new platform::LinkLabel(parent, QLatin1Char(' ') + QString::fromUtf8(address), geometry);
}

}  // namespace

// Builds the window in three steps: the controls, with those in a frame placed from the frame's
// corner, then focus and tab order, then the handlers. Each control is given its parent as owner,
// so nothing here deletes them. Label9 gets its version text only in Form_Load.
info::info() : Form(design()) {
    QWidget* area = client();
    Frame1 = platform::makeFrame(area, QStringLiteral("Information"), {50, 0, 3615, 1335});
    // The version number is written out here and again in the two mail subjects in
    // HelpCommands.cpp, while Label9 takes identity::kVersionText, so a new number has to be
    // entered in each of these places.
    Label1 = centredLabel(Frame1, QStringLiteral("Zephalon Vantrel 3.1.32"), {120, 240, 3255, 255});
    Label7 =
        centredLabel(Frame1, QStringLiteral("Windows Logo Editor and Animation"), {120, 600, 3255, 255});
    Label8 = centredLabel(Frame1, QStringLiteral("Written by the Zephalon Software team"),
                          {120, 960, 3255, 255});
    Credits = platform::makeFrame(area, QStringLiteral("Credits"), {3720, 0, 2175, 1335});
    Label6 = centredLabel(Credits,
                          QStringLiteral("Animated logos after the discovery of an anonymous "
                                         "Windows 95 enthusiast"),
                          {120, 360, 1935, 735});
    Frame2 = platform::makeFrame(area, QStringLiteral("Internet"), {50, 1440, 3615, 855});
    Label2 = new platform::Label(Frame2, QStringLiteral("email:"), {240, 240, 495, 255});
    // As wide as Label5: the bold address does not fit 1815 twips.
    Label3 = linkLabel(Frame2, contact::kSupportEmail, {720, 240, 2775, 255});
    Label4 = new platform::Label(Frame2, QStringLiteral("WWW:"), {120, 480, 615, 255});
    Label5 = linkLabel(Frame2, contact::kProductWeb, {720, 480, 2775, 255});
    Label9 = centredLabel(area, QString(), {3840, 1560, 2175, 375});
    // This is a copy, so only the size comes to differ from the label's own font, and without the
    // setFont below the label would keep its old size.
    QFont version = Label9->font();
    version.setPointSizeF(9.75);
    Label9->setFont(version);
    Command1 = platform::makeButton(area, QStringLiteral("&OK"), {4680, 3240, 1215, 375});
    Command1->setFocus();
    // OK first, then the links, which say what they open: the web link opens the support page,
    // not the address it shows.
    setTabOrder(Command1, Label3);
    // Continues the chain from the call above: OK, e-mail link, web link. By order of creation the
    // links would come before OK, as Command1 is made last.
    setTabOrder(Label3, Label5);
    Label3->setAccessibleDescription(QStringLiteral("Writes an e-mail to support"));
    Label5->setAccessibleDescription(QStringLiteral("Opens the support web page ") +
                                     QString::fromUtf8(contact::kSupportPage));

    // The links answer to DblClick; a single click runs neither handler.
    platform::connectHandler(Label3, &platform::LinkLabel::DblClick, this, &info::Label3_DblClick);
    platform::connectHandler(Label5, &platform::LinkLabel::DblClick, this, &info::Label5_DblClick);
    platform::connectHandler(Command1, &QPushButton::clicked, this, &info::Command1_Click);
}

// The splash window has long gone; only its version text is shown.
void info::Form_Load() {
    centre();
    Label9->setCaption(QString::fromLatin1(identity::kVersionText));
}

// Starts a message with the about window's own subject, which differs from the one mailSupport
// uses.
void info::Label3_DblClick() { mailFromAbout(); }
void info::Label5_DblClick() { openSupportPage(); }
void info::Command1_Click() { unload(); }

}  // namespace vantrel::help

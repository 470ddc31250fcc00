// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/help/HelpCommands.h"

#include "platform/forms/Services.h"
#include "vantrel/help/Contact.h"

namespace vantrel::help {

namespace {

void start(const QString& target) { platform::services().launcher->start(target); }

QString supportAddress() { return QString::fromUtf8(contact::kSupportEmail); }

}  // namespace

// The two names differ only in case; the DOS path layer finds the one installed file.
void openHelpContents(const QString& programDirectory) {
    platform::setHelpFile(programDirectory + QStringLiteral("vantrel.HLP"));
    start(programDirectory + QStringLiteral("vantrel.hlp"));
}

void mailSupport() {
    start(QStringLiteral("mailto:") + supportAddress() + QStringLiteral("?Subject=Vantrel_3.1.32_Query"));
}

void mailFromAbout() {
    start(QStringLiteral("mailto:") + supportAddress() + QStringLiteral("?subject=Vantrel3132"));
}

void openSupportPage() { start(QString::fromUtf8(contact::kSupportPage)); }

}  // namespace vantrel::help

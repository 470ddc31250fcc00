// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The help and contact commands: each hands its target to the "start" command and goes on at
// once.
namespace vantrel::help {

// The help file of the program before the first use of the help command.
inline constexpr const char* kBuiltInHelpFile = "C:\\WINDOWS\\Desktop\\Vantrel.hlp";

// Help > Contents (F1): the help file in the program directory.
void openHelpContents(const QString& programDirectory);
// Email Support and Mail Zephalon.
void mailSupport();
// The e-mail label of the about window.
void mailFromAbout();
// Zephalon web site, and the web label of the about window.
void openSupportPage();

}  // namespace vantrel::help

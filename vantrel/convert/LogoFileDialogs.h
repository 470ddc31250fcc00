// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/comdlg/CommonDialog.h"

#include <QString>

#include <optional>

// The logo maker's file dialogs: the picture to make a logo from, and where the logo goes. Each
// gives the name chosen, or nothing when the user cancels.
namespace vantrel::convert {

// Starts from the name of the last pick, or else from CURRENT (the source field's).
std::optional<QString> askForPicture(platform::CommonDialog& dialog, const QString& current);

// Suggests SOURCE's name with .sys and never takes SOURCE itself: the dialog refuses it, before it
// would ask whether to replace it, and stays open.
std::optional<QString> askForLogoTarget(platform::CommonDialog& dialog, const QString& source);

}  // namespace vantrel::convert

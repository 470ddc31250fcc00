// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {
class Forms;
}

namespace vantrel {

// Makes every window of the main program known to the forms runtime by its name.
void registerWindows(platform::Forms& forms);

}  // namespace vantrel

#pragma once

namespace platform {
class Forms;
}

namespace install {

// Makes every window of the installer known to the forms runtime by its name.
void registerWindows(platform::Forms& forms);

}  // namespace install

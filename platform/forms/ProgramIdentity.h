// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a Windows 95 executable's version resource says of it. A Linux executable carries none,
// so the program describes itself through the application's metadata instead.
namespace platform {

struct VersionResource {
    const char* title;  // the program's title: the caption of message boxes without their own
    const char* numericVersion;
    const char* companyName;
    const char* productName;
    const char* fileVersion;
    const char* productVersion;
    const char* fileDescription;  // nullptr where the resource has none
    const char* internalName;
    const char* originalFilename;
};

// Call once the application object exists.
void describeProgram(const VersionResource& resource);

}  // namespace platform

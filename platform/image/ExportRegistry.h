// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/DiskImage.h"
#include "platform/image/ImageExport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The exports of QEMU's formats in force (ImageExport.h), for every thread of the program: each
// export is shared by the holders on the thread that opened it, whose end ends its daemon.
namespace platform::disk {

// The raw view of `image` in force for the calling thread: its writable export while one is open,
// else a read-only one, opened on demand. While an ExportSession of the thread lives (one event
// handler, one conversion), the exports are kept for all who ask, and the image's backing chain is
// checked once; else each ends with its last holder (a writable one with the write's lock). Called
// from any thread.
std::shared_ptr<RawExport> exportOf(const std::filesystem::path& image, ImageKind kind, Access access,
                                    const std::string& userPath);

// The processes of this program's daemons, which hold their images open for writing.
std::vector<int> exportDaemonProcesses();

// While it lives, the exports that its thread opens are kept open and shared; it closes them
// when it ends. Sessions nest on their thread: the outermost one holds the exports.
class ExportSession {
public:
    ExportSession();
    ~ExportSession();  // closes quietly what close() did not
    // Whether a session of the calling thread lives.
    static bool isOpen();
    // Closes the exports; the first unmount that failed is thrown (Failure 57).
    void close();
    ExportSession(const ExportSession&) = delete;
    ExportSession& operator=(const ExportSession&) = delete;
};

}  // namespace platform::disk

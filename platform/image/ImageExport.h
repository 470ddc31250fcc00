// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/image/BackingChain.h"
#include "platform/image/DiskImage.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Disk images in the formats of QEMU's block layer (qcow2, VDI, VMDK, VHDX, dynamic VHD) are
// read and written through QEMU itself: qemu-storage-daemon exports the image's disk as a raw
// file through FUSE, in a private folder of the user's, and the FAT code works on that file.
// The daemon opens the image as QEMU does, with QEMU's locks: a writable export fails while a
// machine runs from the image, and keeps one from starting meanwhile. A read-only export shares
// the image with whoever has it, as reading a raw image does.
namespace platform::disk {

enum class Access { Read, Write };

class RawExport {
public:
    // `kind` is one that goes throughQemu(). What QEMU would open for it is decided first
    // (qemuFilesOf(), BackingChain.h), and refused, as it says, before QEMU opens anything. A
    // writable export then gives back what a write cut short leaked (ImageRepair.h). Throws
    // Failure 70 with inUseMessage() when QEMU's lock is taken or, for a writable one, when
    // another program has the image open for writing (OtherWriters.h); Failure 57 naming userPath with
    // the reason otherwise: QEMU's own, or the package to install when the daemon or fusermount3
    // is missing.
    RawExport(const std::filesystem::path& image, ImageKind kind, Access access,
              const std::string& userPath);
    // With what QEMU would open decided by `checkedChain` (qemuFilesOf(), or its answer kept), which
    // runs the look it is given as qemuFilesOf() runs `alongside`, or after its kept answer.
    using CheckedChain = std::function<QemuFiles(const std::function<void()>& alongside)>;
    RawExport(const std::filesystem::path& image, ImageKind kind, Access access,
              const std::string& userPath, const CheckedChain& checkedChain);
    ~RawExport();  // closes quietly what close() did not
    RawExport(const RawExport&) = delete;
    RawExport& operator=(const RawExport&) = delete;

    // The raw view: a file of the disk's virtual size.
    const std::filesystem::path& view() const noexcept { return view_; }
    Access access() const noexcept { return access_; }
    // Below the image, nearest first: what QEMU reads besides it.
    const std::vector<std::filesystem::path>& backingFiles() const noexcept { return backingFiles_; }
    int daemonProcess() const noexcept;  // -1 once closed
    // Ends the daemon, which writes back what it holds and unmounts; an unmount that fails is
    // thrown as Failure 57 naming the view.
    void close();

private:
    struct Daemon;
    void abandon();  // the daemon ended, its view unmounted and removed
    std::filesystem::path folder_, view_;
    Access access_;
    std::vector<std::filesystem::path> backingFiles_;
    std::unique_ptr<Daemon> daemon_;
};

// What an export needs that this computer lacks: "qemu-storage-daemon (the package
// qemu-system-common)", "fusermount3 (the package fuse3)", "FUSE (/dev/fuse)".
std::optional<std::string> missingExportHelper();

// Where the exports are mounted: $XDG_RUNTIME_DIR/vantrel-exports, else
// $TMPDIR/vantrel-exports-<uid>, only the user's. Failure 70 saying why for a symbolic link, a
// folder of someone else's and one that others may write in; one that others may only enter is
// closed to them.
std::filesystem::path exportsFolder();

// Unmounts and removes what exports of processes that are gone left behind (a kill). Throws
// Failure 57 when one of them cannot be unmounted.
void removeStaleExports();

}  // namespace platform::disk

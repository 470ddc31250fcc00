// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <filesystem>
#include <memory>
#include <string>

namespace vantrel::logo {

// The bytes of a picture's file, held for its reading: mapped where the file system allows, which
// spares copying them; read from the FAT volume on a drive that is a disk image. A file larger than the
// reading budget is refused. Every failure is a numbered platform::Failure naming the path as it was
// given.
class PictureFile {
public:
    // A DOS path ("c:\pics\photo.png", matched without regard to case) on a folder or a disk
    // image, or a host path ("/home/..."), as the layer's drives take it.
    static PictureFile atDosPath(const std::string& dosPath);
    // A host path exactly as given: no drive letters, "\" is no separator, case counts.
    static PictureFile atHostPath(const std::filesystem::path& hostPath);

    const QByteArray& bytes() const noexcept { return bytes_; }

private:
    struct Mapping;

    PictureFile() = default;
    PictureFile(const std::filesystem::path& host, const std::string& name);

    std::shared_ptr<const Mapping> mapping_;  // what bytes_ may stand on
    QByteArray bytes_;
};

}  // namespace vantrel::logo

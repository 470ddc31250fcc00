#pragma once

#include "DiskImage.h"
#include "Failure.h"
#include "FatDirectory.h"

#include <filesystem>
#include <string>

namespace platform::disk {

// The volume's bytes in the image file: from its boot sector to the end of the file, a VHD's
// footer left out. Failures are Failure 57 naming userPath and the image.
class ImageBytes : public VolumeBytes {
public:
    ImageBytes(const VolumeLocation& location, const std::string& userPath);
    ~ImageBytes() override;
    ImageBytes(const ImageBytes&) = delete;
    ImageBytes& operator=(const ImageBytes&) = delete;

    std::uint64_t size() const override { return size_; }
    void read(std::uint64_t offset, std::span<std::uint8_t> into) const override;

private:
    Failure fail(const std::string& reason) const;

    std::filesystem::path image_;
    std::string userPath_;
    std::uint64_t offset_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace platform::disk

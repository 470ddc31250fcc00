// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/DiskImage.h"

#include "platform/base/Failure.h"
#include "platform/image/ImageHeaders.h"
#include "platform/image/ImageReader.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::disk {

namespace {

// A file beside the image: in its folder, reached by no "..", no link out of the folder, and a
// regular file (not a device, FIFO or folder).
bool isBeside(const fs::path& image, const fs::path& file) {
    if (!file.is_absolute() || std::find(file.begin(), file.end(), "..") != file.end()) return false;
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error) return false;
    const fs::path folder = fs::canonical(fs::absolute(image).parent_path(), error);
    return !error && real.parent_path() == folder && fs::is_regular_file(real, error);
}

// The first sector of the file and its last one, where the formats keep their signatures.
struct Headers {
    Sector first, last;
};

Headers headersOf(const ImageReader& reader) {
    return {reader.sectorAt(0),
            reader.size() >= kSector ? reader.sectorAt(reader.size() - kSector) : Sector{}};
}

// The extents that a VMDK's descriptor names, each refused unless it is a file beside the image,
// before qemu-img opens them: a FIFO would hold it waiting for a writer. What QEMU opens in the
// end is checked again in what qemu-img lists (BackingChain.h), which this reading cannot miss.
void refuseExtentsElsewhere(const ImageReader& reader, const Sector& first,
                            const std::filesystem::path& image, const std::string& userPath) {
    const std::optional<std::uint64_t> offset = vmdkDescriptorOffset(first);
    if (!offset) return;
    const std::filesystem::path folder = std::filesystem::absolute(image).parent_path();
    for (const std::string& name : vmdkExtentNames(reader.bytesAt(*offset, kVmdkDescriptorBytes))) {
        const std::filesystem::path extent(name);
        refuseDiskFileElsewhere(image, extent.is_absolute() ? extent : folder / extent, userPath);
    }
}

}  // namespace

void refuseByHeaders(const ImageReader& reader, const std::filesystem::path& image, ImageKind kind,
                     const std::string& userPath) {
    const Headers headers = headersOf(reader);
    if (const std::optional<std::string> refusal = refusalByHeaders(kind, headers.first, headers.last))
        throw reader.refuse(*refusal);
    if (kind == ImageKind::Vmdk) refuseExtentsElsewhere(reader, headers.first, image, userPath);
}

ImageKind kindOf(const ImageReader& reader) {
    if (reader.device()) return ImageKind::Device;
    const Headers headers = headersOf(reader);
    return kindBySignature(headers.first, headers.last);
}

bool throughQemu(ImageKind kind) {
    return kind != ImageKind::Raw && kind != ImageKind::FixedVhd && kind != ImageKind::Device;
}

std::string qemuDriver(ImageKind kind) {
    switch (kind) {
    case ImageKind::Qcow2: return "qcow2";
    case ImageKind::Qed: return "qed";
    case ImageKind::Vdi: return "vdi";
    case ImageKind::Vmdk: return "vmdk";
    case ImageKind::Vhdx: return "vhdx";
    case ImageKind::DynamicVhd: return "vpc";
    default: return "raw";
    }
}

ImageKind kindOf(const std::filesystem::path& image, const std::string& userPath) {
    return kindOf(ImageReader(image, userPath));
}

void refuseByHeaders(const std::filesystem::path& image, ImageKind kind, const std::string& userPath) {
    refuseByHeaders(ImageReader(image, userPath), image, kind, userPath);
}

std::filesystem::path rawConversionOf(const std::filesystem::path& image) {
    std::filesystem::path output = image;
    output.replace_extension(".img");
    if (output == image) output.replace_filename(image.stem().string() + "-raw.img");
    return output;
}

void refuseDiskFileElsewhere(const fs::path& image, const fs::path& file, const std::string& userPath) {
    if (isBeside(image, file)) return;
    throw Failure(FailureCode::PathFileAccess, userPath,
                  "the disk image " + image.string() + " keeps part of its disk in " + file.string() +
                      ", which is not a file beside it: Vantrel opens no other file for an image");
}

std::string describe(ImageKind kind) {
    switch (kind) {
    case ImageKind::Raw: return "raw disk image";
    case ImageKind::FixedVhd: return "fixed-size VHD";
    case ImageKind::Device: return "disk device";
    case ImageKind::Qcow2: return "qcow2 image";
    case ImageKind::Qed: return "QED image";
    case ImageKind::Vdi: return "VDI image";
    case ImageKind::Vmdk: return "VMDK image";
    case ImageKind::Vhdx: return "VHDX image";
    case ImageKind::DynamicVhd: return "dynamic VHD";
    }
    return "disk image";
}

std::string describe(FatType type) { return "FAT" + std::to_string(static_cast<int>(type)); }

}  // namespace platform::disk

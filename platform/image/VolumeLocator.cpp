// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/VolumeLocator.h"

#include "platform/base/Failure.h"
#include "platform/image/BackingChain.h"
#include "platform/image/ExportRegistry.h"
#include "platform/image/ImageHeaders.h"
#include "platform/image/ImageReader.h"

#include <memory>
#include <optional>

namespace platform::disk {

namespace {

// nullopt when the sector at `offset` is no FAT boot sector at all; the volume may reach as
// far as `end` (a VHD's footer is no part of it).
std::optional<FatType> fatTypeOf(const ImageReader& reader, std::uint64_t offset, std::uint64_t end,
                                 const std::string& where) {
    const Sector boot = reader.sectorAt(offset);
    const std::uint64_t available = end > offset ? end - offset : 0;
    try {
        const std::optional<FatGeometry> geometry = readBootSector(boot, available);
        if (!geometry) return std::nullopt;
        return geometry->type;
    } catch (const VolumeFault& fault) {
        throw reader.fail("has a damaged FAT volume" + where + ": " + fault.what());
    }
}

// The partition table and the FAT volume in raw data, as DOS finds them; the volume may reach as
// far as `end` (a VHD's footer is no part of it).
void locateInRawData(const ImageReader& reader, std::uint64_t end, VolumeLocation& location) {
    const Sector first = reader.sectorAt(0);
    location.virtualSize = end;
    if (const std::optional<FatType> bare = fatTypeOf(reader, 0, end, "")) {
        location.fatType = *bare;
        return;
    }
    if (!hasBootSignature(first)) throw reader.fail("has neither a FAT volume nor a partition table");
    const std::optional<PrimaryPartition> partition = dosDriveC(first);
    if (!partition) throw reader.fail("has no primary FAT partition");
    const std::string where = " in partition " + std::to_string(partition->number);
    const std::optional<FatType> type = fatTypeOf(reader, partition->offset, end, where);
    if (!type) throw reader.fail("has no FAT volume" + where);
    location.offset = partition->offset;
    location.partition = partition->number;
    location.partitionType = partition->type;
    location.fatType = *type;
}

// Where no export can be made, what the export would refuse is told all the same, as far as
// qemu-img is there to tell it.
void refuseAsTheExportWould(const VolumeLocation& location, const std::string& userPath) {
    try {
        qemuFilesOf(location.image, location.kind, userPath);
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::FileNotFound || failure.path() != "qemu-img") throw;
    }
}

// Through the raw view that QEMU exports; a missing package is told with the conversion that
// makes the image a drive without it.
void locateThroughQemu(const ImageReader& reader, VolumeLocation& location, const std::string& userPath) {
    if (const std::optional<std::string> missing = missingExportHelper()) {
        refuseAsTheExportWould(location, userPath);
        throw reader.fail("is a " + describe(location.kind) + ", which needs " + *missing +
                          " installed; or convert it with qemu-img convert -O raw " +
                          location.image.string() + " " + rawConversionOf(location.image).string());
    }
    const std::shared_ptr<RawExport> view =
        exportOf(location.image, location.kind, Access::Read, userPath);
    if (!view->backingFiles().empty()) location.backingFile = view->backingFiles().front();
    const ImageReader raw(view->view(), userPath, location.image);
    locateInRawData(raw, raw.size(), location);
}

}  // namespace

VolumeLocation locateVolume(const std::filesystem::path& image, const std::string& userPath) {
    const ImageReader reader(image, userPath);
    VolumeLocation location;
    location.image = image;
    location.kind = kindOf(reader);
    if (throughQemu(location.kind)) {
        refuseByHeaders(reader, image, location.kind, userPath);
        locateThroughQemu(reader, location, userPath);
        return location;
    }
    const std::uint64_t end =
        location.kind == ImageKind::FixedVhd ? reader.size() - kVhdFooterBytes : reader.size();
    locateInRawData(reader, end, location);
    return location;
}

}  // namespace platform::disk

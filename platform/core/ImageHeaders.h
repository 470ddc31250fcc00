// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The headers of disk images as pure functions of their bytes: the first sector and the last one
// of the file, or the text of a descriptor. Everything in them is the image's own and untrusted.
namespace platform::disk {

constexpr std::size_t kHeaderSector = 512;
using HeaderSector = std::span<const std::uint8_t, kHeaderSector>;

// What QEMU reads of a VMDK descriptor: at most this many bytes, up to the first NUL.
constexpr std::size_t kVmdkDescriptorBytes = (1u << 20) - 1;

// Where QEMU reads the descriptor that names a VMDK's extents: 0 for a descriptor file, the
// embedded descriptor of a sparse header that holds no disk of its own (a capacity of 0);
// nullopt for a sparse extent that is the whole disk, whose embedded descriptor QEMU ignores.
std::optional<std::uint64_t> vmdkDescriptorOffset(HeaderSector first);

// The extent names of a descriptor's lines, as QEMU reads them ("RW <sectors> <type> "<name>"
// ..."); a name is resolved against the descriptor's folder unless it is absolute.
std::vector<std::string> vmdkExtentNames(std::string_view descriptor);

}  // namespace platform::disk

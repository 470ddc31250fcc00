// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the image volume tests share: the sizes of their disks and the names a folder lists.
#include "platform/image/ImageVolume.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// 20 MiB: FAT16 by default; FAT32 with one-sector clusters.
constexpr std::uint32_t kSmallDisk = 40960;
constexpr std::uint32_t kFloppy = 2880;

// mtools' rename stores an 8.3 name in capitals; FAT ignores the case anyway.
inline std::vector<std::string> namesOf(const std::vector<platform::disk::Entry>& entries) {
    std::vector<std::string> names;
    for (const platform::disk::Entry& entry : entries) {
        std::string name = entry.name;
        if (name == entry.shortName)
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return char(std::toupper(c)); });
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

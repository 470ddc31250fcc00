// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A value inside one of QEMU's comma-separated options: its option syntax doubles a comma.
inline std::string qemuOptionValue(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) escaped += c == ',' ? std::string_view(",,") : std::string_view(&c, 1);
    return escaped;
}

}  // namespace platform

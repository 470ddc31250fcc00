// SPDX-License-Identifier: GPL-3.0-or-later
// Any file as an SZDD medium file: expanded whole, or refused with nothing under the
// destination's name.
#include "FuzzSupport.h"

#include "platform/base/Failure.h"
#include "platform/expand/SzddExpand.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path source = fuzzing::sandbox() / "medium.ex_";
    const fs::path destination = fuzzing::sandbox() / "expanded";
    fs::remove(destination);
    fuzzing::writeFile(source, {data, size});
    try {
        expand::expandFile(source.string(), destination.string());
    } catch (const std::runtime_error&) {  // platform::Failure included
        if (fs::exists(destination)) __builtin_trap();
        return 0;
    }
    if (!fs::is_regular_file(destination)) __builtin_trap();
    return 0;
}

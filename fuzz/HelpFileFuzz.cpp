// SPDX-License-Identifier: GPL-3.0-or-later
// Any file as a help file: refused with a message, or loaded with a title.
#include "FuzzSupport.h"

#include "platform/helpviewer/HelpFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::ensureApplication();
    const std::filesystem::path file = fuzzing::sandbox() / "help.hlp";
    fuzzing::writeFile(file, {data, size});
    const platform::HelpLoad load = platform::loadHelpFile(QString::fromStdString(file.string()));
    if (load.file.has_value() == !load.error.isEmpty()) __builtin_trap();
    if (load.file && load.file->title.isEmpty()) __builtin_trap();
    return 0;
}

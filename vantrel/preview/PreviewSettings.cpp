// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/preview/PreviewSettings.h"

#include "platform/base/AsciiCase.h"
#include "platform/settings/SettingsStore.h"
#include "vantrel/state/MainSettings.h"

#include <QRegularExpression>

namespace vantrel::preview {

namespace {

using platform::emulator::Accelerator;

// Turns the stored Boot Preview section into a complete MachineOptions value. readMachineOptions
// reads the section once and hands it to a helper for each kind of value: a QEMU name, a memory
// size or an accelerator. A helper falls back to the default for an absent key and throws
// SettingRefused, by way of refuse, for a value it does not accept. The caller therefore gets a
// full set of checked options or an exception, not a partly filled one.
constexpr int kLargestMemoryMiB = 3072;  // what an i440FX PC maps below 4 GiB

[[noreturn]] void refuse(const char* key, const std::string& value, const char* expected) {
    throw SettingRefused("The Boot Preview setting " + std::string(key) + " is \"" + value +
                         "\": " + expected);
}

// A value has to start with a letter or digit, so it cannot look like an option, and a comma is
// refused: "q35" passes, "pc,usb=on" does not. The fallback goes through the same pattern.
QString qemuName(const platform::SettingsSection& stored, const char* key, const QString& fallback) {
    const std::string value = stored.read(key, fallback.toStdString());
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    if (!name.match(QString::fromStdString(value)).hasMatch())
        refuse(key, value, "it takes a name of QEMU's, of letters, digits, '.', '_' and '-'.");
    return QString::fromStdString(value);
}

int memoryMiB(const platform::SettingsSection& stored, int fallback) {
    const std::string value = stored.read("Memory", std::to_string(fallback));
    bool isNumber = false;
    const int mib = QString::fromStdString(value).toInt(&isNumber);
    // isNumber is false for text such as "64 MB" and for a number too large for an int.
    if (!isNumber || mib < 1 || mib > kLargestMemoryMiB)
        refuse("Memory", value, "it takes a size in MiB from 1 to 3072.");
    return mib;
}

Accelerator accelerator(const platform::SettingsSection& stored) {
    const std::string value = stored.read("Accelerator", "auto");
    using platform::equalsIgnoringAsciiCase;
    if (equalsIgnoringAsciiCase(value, "auto")) return Accelerator::Automatic;
    if (equalsIgnoringAsciiCase(value, "kvm")) return Accelerator::Kvm;
    if (equalsIgnoringAsciiCase(value, "tcg")) return Accelerator::Tcg;
    // refuse is [[noreturn]], which is why no return statement follows.
    refuse("Accelerator", value, "it takes auto, kvm or tcg.");
}

}  // namespace

platform::emulator::MachineOptions readMachineOptions() {
    const platform::emulator::MachineOptions defaults;
    const platform::SettingsSection stored =
        platform::SettingsStore::forUser().readSection(state::settings::kApplication, kSection);
    return {
        .machine = qemuName(stored, "Machine", defaults.machine),
        .cpu = qemuName(stored, "CPU", defaults.cpu),
        .memoryMiB = memoryMiB(stored, defaults.memoryMiB),
        .vga = qemuName(stored, "VGA", defaults.vga),
        .accelerator = accelerator(stored),
    };
}

}  // namespace vantrel::preview

// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/preview/PreviewSettings.h"

#include "platform/base/AsciiCase.h"
#include "platform/settings/SettingsStore.h"
#include "vantrel/state/MainSettings.h"

#include <QRegularExpression>

namespace vantrel::preview {

namespace {

using platform::emulator::Accelerator;

constexpr int kLargestMemoryMiB = 3072;  // what an i440FX PC maps below 4 GiB

std::string stored(const char* key, const std::string& fallback) {
    return platform::SettingsStore::forUser().read(state::settings::kApplication, kSection, key, fallback);
}

[[noreturn]] void refuse(const char* key, const std::string& value, const char* expected) {
    throw SettingRefused("The Boot Preview setting " + std::string(key) + " is \"" + value +
                         "\": " + expected);
}

QString qemuName(const char* key, const QString& fallback) {
    const std::string value = stored(key, fallback.toStdString());
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    if (!name.match(QString::fromStdString(value)).hasMatch())
        refuse(key, value, "it takes a name of QEMU's, of letters, digits, '.', '_' and '-'.");
    return QString::fromStdString(value);
}

int memoryMiB(int fallback) {
    const std::string value = stored("Memory", std::to_string(fallback));
    bool isNumber = false;
    const int mib = QString::fromStdString(value).toInt(&isNumber);
    if (!isNumber || mib < 1 || mib > kLargestMemoryMiB)
        refuse("Memory", value, "it takes a size in MiB from 1 to 3072.");
    return mib;
}

Accelerator accelerator() {
    const std::string value = stored("Accelerator", "auto");
    using platform::equalsIgnoringAsciiCase;
    if (equalsIgnoringAsciiCase(value, "auto")) return Accelerator::Automatic;
    if (equalsIgnoringAsciiCase(value, "kvm")) return Accelerator::Kvm;
    if (equalsIgnoringAsciiCase(value, "tcg")) return Accelerator::Tcg;
    refuse("Accelerator", value, "it takes auto, kvm or tcg.");
}

}  // namespace

platform::emulator::MachineOptions readMachineOptions() {
    const platform::emulator::MachineOptions defaults;
    return {
        .machine = qemuName("Machine", defaults.machine),
        .cpu = qemuName("CPU", defaults.cpu),
        .memoryMiB = memoryMiB(defaults.memoryMiB),
        .vga = qemuName("VGA", defaults.vga),
        .accelerator = accelerator(),
    };
}

}  // namespace vantrel::preview

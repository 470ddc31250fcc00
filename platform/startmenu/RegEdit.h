// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace platform {

// The registry-reading control RegistryEditor.RegEdit, reached as the installer reaches it:
// late-bound, by member identifier. Its registry holds the one value that the installer reads,
// the current user's "Programs" shell folder, which on this desktop is the XDG applications
// folder. An unknown member, a value of the wrong kind, or a key or value that is not there is a
// Failure.
class RegEdit {
public:
    static constexpr std::uint32_t kRoot = 0x68030000;       // property: root selector, 1 = user
    static constexpr std::uint32_t kData = 0x68030001;       // property: the data read
    static constexpr std::uint32_t kValueName = 0x68030003;  // property: the value's name
    static constexpr std::uint32_t kKeyPath = 0x68030004;    // property: the key below the root
    static constexpr std::uint32_t kRead = 0x6003000a;       // method: reads the value

    void setProperty(std::uint32_t member, const QVariant& value);
    QVariant getProperty(std::uint32_t member) const;
    void call(std::uint32_t member);

private:
    int root_ = 0;
    QString keyPath_;
    QString valueName_;
    std::optional<QString> data_;
};

}  // namespace platform

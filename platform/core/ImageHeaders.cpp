// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageHeaders.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::disk {

namespace {

std::uint32_t le32(HeaderSector s, std::size_t at) {
    return static_cast<std::uint32_t>(s[at] | s[at + 1] << 8 | s[at + 2] << 16) |
           static_cast<std::uint32_t>(s[at + 3]) << 24;
}
std::uint64_t le64(HeaderSector s, std::size_t at) {
    return static_cast<std::uint64_t>(le32(s, at)) | static_cast<std::uint64_t>(le32(s, at + 4)) << 32;
}
bool startsWith(HeaderSector s, std::string_view magic) {
    return std::memcmp(s.data(), magic.data(), magic.size()) == 0;
}

// A VMDK4 sparse header: "KDMV", version, flags, then the capacity and the descriptor's place,
// both in sectors.
constexpr std::size_t kVmdkCapacity = 12;
constexpr std::size_t kVmdkDescriptorSector = 28;

// The reading of C's sscanf(line, "%10s %" SCNd64 " %10s \"%511[^\n\r\"]\"", ...) that QEMU
// parses an extent line with; like it, a field's leading white space may span lines.
class Scan {
public:
    explicit Scan(std::string_view text) : text_(text) {}

    std::optional<std::string> word() {
        skipSpace();
        const std::size_t start = at_;
        while (at_ < text_.size() && at_ - start < 10 && !isSpace(text_[at_])) ++at_;
        if (at_ == start) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }
    std::optional<long long> number() {
        skipSpace();
        const std::size_t start = at_;
        if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) ++at_;
        const std::size_t digits = at_;
        long long value = 0;
        for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_)
            value = std::min(value * 10 + (text_[at_] - '0'), 1LL << 53);
        if (at_ == digits) return std::nullopt;
        return text_[start] == '-' ? -value : value;
    }
    std::optional<std::string> quotedName() {
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
        const std::size_t start = ++at_;
        while (at_ < text_.size() && at_ - start < 511 && std::strchr("\n\r\"", text_[at_]) == nullptr)
            ++at_;
        if (at_ == start) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }

private:
    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void skipSpace() {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    }
    std::string_view text_;
    std::size_t at_ = 0;
};

bool isExtentType(const std::string& type) {
    static constexpr std::array<std::string_view, 5> kTypes = {"FLAT", "SPARSE", "VMFS", "VMFSSPARSE",
                                                               "SESPARSE"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

// The name of the extent that the line at the start of `text` opens, if it opens one. A blank
// line is passed over: what its scan would find past it, the next line's finds.
std::optional<std::string> extentOpenedBy(std::string_view text) {
    const std::string_view line = text.substr(0, text.find('\n'));
    if (line.find_first_not_of(" \t\v\f\r") == std::string_view::npos) return std::nullopt;
    Scan scan(text);
    const std::optional<std::string> access = scan.word();
    if (access != "RW") return std::nullopt;
    const std::optional<long long> sectors = scan.number();
    const std::optional<std::string> type = scan.word();
    if (!sectors || *sectors <= 0 || !type || !isExtentType(*type)) return std::nullopt;
    return scan.quotedName();
}

}  // namespace

std::optional<std::uint64_t> vmdkDescriptorOffset(HeaderSector first) {
    if (startsWith(first, "COWD")) return std::nullopt;  // VMDK3 has no descriptor
    if (!startsWith(first, "KDMV")) return 0;
    const std::uint64_t sector = le64(first, kVmdkDescriptorSector);
    if (le64(first, kVmdkCapacity) != 0 || sector == 0) return std::nullopt;
    return sector << 9;  // as QEMU shifts it
}

std::vector<std::string> vmdkExtentNames(std::string_view descriptor) {
    descriptor = descriptor.substr(0, std::min(descriptor.find('\0'), kVmdkDescriptorBytes));
    std::vector<std::string> names;
    for (std::size_t line = 0; line < descriptor.size();) {
        if (std::optional<std::string> name = extentOpenedBy(descriptor.substr(line)))
            names.push_back(std::move(*name));
        const std::size_t end = descriptor.find('\n', line);
        line = end == std::string_view::npos ? descriptor.size() : end + 1;
    }
    return names;
}

}  // namespace platform::disk

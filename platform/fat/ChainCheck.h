// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/fat/FatDirectory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// mtools frees a file's clusters as far as the FAT links them, so a chain that runs on into
// another file's, or one that another file starts inside, frees that file's clusters too: fsck.fat
// calls such files cross-linked. Before a write frees a chain, the chain is checked against the
// whole volume: it must be as long as its file and hold clusters that no other entry starts on and
// no other link of the FAT leads to. Every folder of the volume is read, and the FAT once, in
// pieces.
namespace platform::disk {

class ChainCheck {
public:
    // `files` are entries of the volume, live or deleted, whose chains a write may free. Throws
    // VolumeFault when a folder of the volume cannot be read.
    ChainCheck(const FatReader& reader, std::vector<DirectoryEntry> files);

    // Empty when the chain of `file`, one of those given, is as long as it and its own alone;
    // else what is wrong with it ("the clusters of the file LOGO.SYS ...").
    std::string fault(const DirectoryEntry& file) const;
    // Its first cluster is free in the FAT: the FAT was never written for it.
    bool unlinked(const DirectoryEntry& file) const;
    // Its chain is as long as it, and no live entry of the volume claims any of it: the clusters
    // of a deleted file that the FAT still holds.
    bool lost(const DirectoryEntry& file) const;
    // Another entry of the same size starts on its first cluster, and nothing else claims its
    // chain: the two entries are one file.
    bool twin(const DirectoryEntry& file) const;

private:
    struct Claim {
        std::size_t at = 0;     // the place of the claimed cluster in the chain
        std::string by;         // "\WINDOWS\WIN.INI, which starts there", "the chain through cluster 812"
        bool sameSize = false;  // by an entry as long as the file, starting where it does
    };
    struct Walked {
        DirectoryEntry file;
        std::vector<std::uint32_t> clusters;  // as far as they read
        std::string broken;                   // why they end short or run on; empty when they do not
        bool unlinked = false;
        std::vector<Claim> claims;
    };

    void walk(Walked& walked) const;
    void scanLinks();
    void scanEntries();
    void claimByEntry(const DirectoryEntry& entry, const std::string& path);
    const Walked& walkedOf(const DirectoryEntry& file) const;

    const FatReader& reader_;
    std::vector<Walked> walked_;
    // Each cluster of the chains walked, with the chains (index, place) that hold it.
    std::unordered_map<std::uint32_t, std::vector<std::pair<std::size_t, std::size_t>>> holders_;
};

}  // namespace platform::disk

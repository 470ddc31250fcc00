// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fat/ChainCheck.h"

#include <algorithm>
#include <unordered_set>

namespace platform::disk {

namespace {

// Finds out whether the clusters of the given files belong to them alone. The constructor does all
// the reading: it walks each file's chain, notes in holders_ which chains hold which cluster, then
// goes through the links of the FAT and the entries of the folders and records a claim wherever
// one leads into a held cluster. The queries only combine the break and the claims recorded for a
// file, so they do not see changes made to the volume afterwards. Files are told apart by their
// slot, not by name.
std::string owner(const DirectoryEntry& file) { return "the file " + file.shortName; }

}  // namespace

ChainCheck::ChainCheck(const FatReader& reader, std::vector<DirectoryEntry> files) : reader_(reader) {
    for (DirectoryEntry& file : files) {
        Walked walked;
        walked.file = std::move(file);
        walk(walked);
        // walked_.size() is the index that this chain is about to get, so the clusters are entered
        // before it is moved into walked_. Indices stay good when the vector grows; pointers would
        // not.
        for (std::size_t at = 0; at < walked.clusters.size(); ++at)
            holders_[walked.clusters[at]].emplace_back(walked_.size(), at);
        walked_.push_back(std::move(walked));
    }
    // Without a held cluster there is nothing to claim, and reading the whole volume is spared.
    if (holders_.empty()) return;
    scanLinks();
    scanEntries();
}

// The clusters that the file's size calls for, and the end mark after them, as mtools will free
// them: a chain that leaves the volume, loops, breaks off or runs on is broken.
void ChainCheck::walk(Walked& walked) const {
    const FatGeometry& geometry = reader_.geometry();
    const DirectoryEntry& file = walked.file;
    // Rounds up: 5000 bytes in clusters of 2048 need 3, and 0 bytes need none.
    const std::uint64_t needed = (file.size + geometry.clusterBytes() - 1) / geometry.clusterBytes();
    if (file.firstCluster == 0) {
        if (needed > 0)
            walked.broken =
                owner(file) + " is " + std::to_string(file.size) + " bytes long, but has no clusters";
        return;
    }
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t cluster = file.firstCluster;;) {
        // Checked before the number is used to look up the next link.
        if (!geometry.isCluster(cluster)) {
            walked.broken = "the clusters of " + owner(file) + " lead to cluster " +
                            std::to_string(cluster) + ", which is not on the volume";
            return;
        }
        if (!seen.insert(cluster).second) {
            walked.broken = "the clusters of " + owner(file) + " run in a loop";
            return;
        }
        walked.clusters.push_back(cluster);
        const std::uint32_t next = reader_.next(cluster);
        if (next == 0) {
            // Only a free entry at the first cluster counts as never linked; a later one is a
            // chain that breaks off.
            walked.unlinked = walked.clusters.size() == 1;
            walked.broken = "the clusters of " + owner(file) + " break off after cluster " +
                            std::to_string(cluster) + ", whose entry in the FAT is free";
            return;
        }
        // Tested before the length, so that a chain ending exactly at its last needed cluster is
        // not taken for one that runs on.
        if (reader_.isEndMark(next)) break;
        if (walked.clusters.size() == needed) {
            walked.broken = "the clusters of " + owner(file) + " run on past its " +
                            std::to_string(file.size) + " bytes, into cluster " + std::to_string(next);
            return;
        }
        cluster = next;
    }
    // Reached only through an end mark. With 3 clusters of 2048 needed and the mark after 2, the
    // message says that they hold 4096.
    if (walked.clusters.size() < needed)
        walked.broken = owner(file) + " is " + std::to_string(file.size) +
                        " bytes long, but its clusters hold " +
                        std::to_string(walked.clusters.size() * geometry.clusterBytes());
}

// A link into a chain from anywhere but the cluster before it in that chain.
void ChainCheck::scanLinks() {
    reader_.forEachLink([this](std::uint32_t cluster, std::uint32_t next) {
        const auto held = holders_.find(next);
        if (held == holders_.end()) return;
        for (const auto& [index, at] : held->second) {
            Walked& walked = walked_[index];
            // In the chain 5, 6, 7 the link from 6 to 7 is its own, while one from 9 to 7 is a
            // claim. Nothing precedes the first cluster, so any link to 5 is a claim.
            if (at > 0 && walked.clusters[at - 1] == cluster) continue;
            walked.claims.push_back({at, "the chain through cluster " + std::to_string(cluster), false});
        }
    });
}

void ChainCheck::claimByEntry(const DirectoryEntry& entry, const std::string& path) {
    const auto held = holders_.find(entry.firstCluster);
    if (held == holders_.end()) return;
    for (const auto& [index, at] : held->second) {
        Walked& walked = walked_[index];
        // The file's own entry, met again in the scan, is no claim.
        if (walked.file.slot == entry.slot) continue;
        walked.claims.push_back(
            {at, path + ", which starts there", at == 0 && entry.size == walked.file.size});
    }
}

// Every live entry of the volume, in every folder; a folder reached twice is read once.
void ChainCheck::scanEntries() {
    const FatGeometry& geometry = reader_.geometry();
    if (geometry.type == FatType::Fat32) {
        // The FAT32 root folder is a cluster chain that no entry points to, so it gets a made-up
        // entry, with a slot meant to match no file's. On FAT12 and FAT16 the root lies outside
        // the clusters.
        DirectoryEntry root;
        root.firstCluster = geometry.rootCluster;
        root.slot = ~std::uint64_t{0};
        claimByEntry(root, "the root folder");
    }
    std::vector<std::pair<std::string, FolderListing>> pending;
    pending.emplace_back("", reader_.root());
    std::unordered_set<std::uint32_t> folders;
    while (!pending.empty()) {
        // Moved out before the pop, because the pushes below may reallocate the vector.
        const auto [path, listing] = std::move(pending.back());
        pending.pop_back();
        for (const DirectoryEntry& entry : listing.entries) {
            const std::string entryPath = path + "\\" + entry.shortName;
            claimByEntry(entry, entryPath);
            // Remembering first clusters ends the scan even when folders lead back to each other.
            // The claim above is made each time, also for a folder already read.
            if (entry.folder() && folders.insert(entry.firstCluster).second)
                pending.emplace_back(entryPath, reader_.folder(entry));
        }
    }
}

const ChainCheck::Walked& ChainCheck::walkedOf(const DirectoryEntry& file) const {
    // `file` has to be one of those given to the constructor: the result of the search is used
    // without a test for the end.
    return *std::find_if(walked_.begin(), walked_.end(),
                         [&](const Walked& walked) { return walked.file.slot == file.slot; });
}

std::string ChainCheck::fault(const DirectoryEntry& file) const {
    const Walked& walked = walkedOf(file);
    if (!walked.broken.empty()) return walked.broken;
    if (walked.claims.empty()) return {};
    // Only the first claim is reported; links are scanned before entries, so a link comes first
    // where both exist.
    const Claim& claim = walked.claims.front();
    return owner(file) + " shares cluster " + std::to_string(walked.clusters[claim.at]) + " with " +
           claim.by;
}

bool ChainCheck::unlinked(const DirectoryEntry& file) const { return walkedOf(file).unlinked; }

bool ChainCheck::lost(const DirectoryEntry& file) const {
    const Walked& walked = walkedOf(file);
    // A file without clusters is not lost, nor is an unlinked one, whose chain counts as broken.
    return walked.broken.empty() && walked.claims.empty() && !walked.clusters.empty();
}

bool ChainCheck::twin(const DirectoryEntry& file) const {
    const Walked& walked = walkedOf(file);
    // Exactly one claim is allowed: a second entry, or a link into the chain, means that more than
    // the twin uses these clusters.
    return walked.broken.empty() && walked.claims.size() == 1 && walked.claims.front().sameSize;
}

}  // namespace platform::disk

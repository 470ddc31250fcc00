// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/SlotWrites.h"

#include "platform/base/Posix.h"
#include "platform/base/Failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::disk {

// Writes the bytes at the volume's offset plus `at`, resuming after short writes until all are in;
// a failure part-way leaves the earlier bytes written.
void writeVolumeBytes(const std::filesystem::path& rawFile, const VolumeLocation& location,
                      std::uint64_t at, std::span<const std::uint8_t> bytes, const std::string& userPath) {
    const auto fail = [&](int error) {
        return Failure(FailureCode::DeviceIo, userPath,
                       "the disk image " + location.image.string() + ": " + std::strerror(error));
    };
    const int fd = ::open(rawFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw fail(errno);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = retryInterrupted([&] {
            // With offset 32256, `at` 512 and 100 bytes done, the next write starts at 32868.
            return ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                            static_cast<off_t>(location.offset + at + done));
        });
        if (written <= 0) {
            // Taken before close(), which may change errno; a write of zero bytes sets none, so
            // EIO stands for it.
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            throw fail(error);
        }
        done += static_cast<std::size_t>(written);
    }
    // close() may still report a failed write.
    if (::close(fd) != 0) throw fail(errno);
}

}  // namespace platform::disk

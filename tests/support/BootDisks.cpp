// SPDX-License-Identifier: GPL-3.0-or-later
#include "BootDisks.h"

#include "DiskImages.h"

#include <array>
#include <fstream>
#include <stdexcept>

namespace test_images {

namespace {

template <std::size_t N>
void writeBootCode(const std::filesystem::path& image, const std::array<std::uint8_t, N>& bootCode) {
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    file.write(reinterpret_cast<const char*>(bootCode.data()), bootCode.size());
    if (!file) throw std::runtime_error("cannot write the boot code into " + image.string());
}

}  // namespace

void makeColourBootDisk(const std::filesystem::path& image, std::uint8_t paletteEntry) {
    makePartitionedImage(image, 16, 32768);
    const std::array<std::uint8_t, 21> bootCode = {
        0xb8, 0x13,         0x00,  // mov ax, 0013h: 320 x 200, 256 colours
        0xcd, 0x10,                // int 10h
        0x68, 0x00,         0xa0,  // push 0a000h
        0x07,                      // pop es
        0x31, 0xff,                // xor di, di
        0xb9, 0x00,         0xfa,  // mov cx, 64000
        0xb0, paletteEntry,        // mov al, entry
        0xf3, 0xaa,                // rep stosb
        0xf4,                      // hlt
        0xeb, 0xfd,                // jmp to the hlt
    };
    writeBootCode(image, bootCode);
}

void makePowerOffBootDisk(const std::filesystem::path& image) {
    makePartitionedImage(image, 16, 32768);
    const std::array<std::uint8_t, 10> bootCode = {
        0xba, 0x04, 0x06,  // mov dx, 0604h: the PM1a control port that SeaBIOS sets up
        0xb8, 0x00, 0x20,  // mov ax, 2000h: sleep type 0 (soft off), sleep enable
        0xef,              // out dx, ax
        0xf4,              // hlt
        0xeb, 0xfd,        // jmp to the hlt
    };
    writeBootCode(image, bootCode);
}

}  // namespace test_images

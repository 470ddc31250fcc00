// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace vantrel::logo {

// A PNG chunk of `type` holding `data`, with its length and a checksum that holds.
QByteArray pngChunk(const char* type, const QByteArray& data);

}  // namespace vantrel::logo

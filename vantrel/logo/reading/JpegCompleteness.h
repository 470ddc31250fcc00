// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

namespace vantrel::logo {

// Whether a JPEG file holds its picture to the end-of-image marker. libjpeg fills the rest of a
// cut file with grey and only warns, so a cut file would otherwise read as a whole picture.
// Anything that is no JPEG at all counts as whole: its own decoder judges it.
bool jpegReachesItsEnd(QByteArrayView file);

}  // namespace vantrel::logo

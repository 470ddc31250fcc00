// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vantrel/logo/LogoSource.h"

#include <QString>

#include <optional>

// What the window's worker runs for each request: the window's source made into a logo.
namespace vantrel::convert {

struct ConversionRequest {
    QString source;  // a DOS or host path
    logo::ConversionOptions options;
    bool reread = false;  // the source was named again: read it afresh even under the same name
};

// One window's conversions, on one thread at a time. The source is decoded once and kept with
// its scaled picture, so that a changed choice costs the placing or only the palette.
class SourceConversion {
public:
    // A numbered platform::Failure when the source cannot be read; logo::ConversionCancelled
    // once the flag is set.
    logo::LogoPicture convert(const ConversionRequest& request, const logo::CancelFlag& cancel);

private:
    QString path_;
    std::optional<logo::LogoSource> source_;  // the picture at path_, when it has been read
};

}  // namespace vantrel::convert

// SPDX-License-Identifier: GPL-3.0-or-later
#include "vantrel/convert/SourceConversion.h"

namespace vantrel::convert {

// Reads the source only when a reread is asked for, none is held or the path differs; otherwise
// the held one serves the new options.
logo::LogoPicture SourceConversion::convert(const ConversionRequest& request,
                                            const logo::CancelFlag& cancel) {
    if (request.reread || !source_ || request.source != path_) {
        // Dropped first, so that a read that throws leaves no source behind and the next request
        // reads again.
        source_.reset();
        source_ = logo::LogoSource::read(request.source, &cancel);
        path_ = request.source;
    }
    return source_->convert(request.options, &cancel);
}

}  // namespace vantrel::convert

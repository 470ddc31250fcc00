#pragma once

#include "vantrel/logo/LogoConversion.h"

#include <QString>

#include <atomic>

// What the window's worker runs for each request: the window's source made into a logo.
namespace vantrel::convert {

struct ConversionRequest {
    QString source;  // a DOS or host path
    logo::ConversionOptions options;
    bool reread = false;  // the source was named again: read it afresh even under the same name
};

// Set by the window's thread when a newer request makes the running conversion useless.
using CancelFlag = std::atomic<bool>;

// Thrown by a conversion that found its flag set: the newer request answers instead.
struct ConversionCancelled {};

// One window's conversions, run on one thread at a time.
class SourceConversion {
public:
    // A numbered platform::Failure when the source cannot be read.
    logo::LogoPicture convert(const ConversionRequest& request, const CancelFlag& cancel);
};

}  // namespace vantrel::convert

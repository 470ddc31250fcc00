#include "vantrel/convert/SourceConversion.h"

namespace vantrel::convert {

namespace {

void stopIfCancelled(const CancelFlag& cancel) {
    if (cancel.load(std::memory_order_relaxed)) throw ConversionCancelled{};
}

}  // namespace

logo::LogoPicture SourceConversion::convert(const ConversionRequest& request, const CancelFlag& cancel) {
    stopIfCancelled(cancel);
    logo::LogoPicture picture = logo::convertPicture(request.source, request.options);
    stopIfCancelled(cancel);
    return picture;
}

}  // namespace vantrel::convert

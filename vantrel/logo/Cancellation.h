// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

// A conversion that a newer request makes useless stops between its steps.
namespace vantrel::logo {

// Set from any thread by the caller, who keeps it alive for the call; only read by the conversion.
using CancelFlag = std::atomic<bool>;

// Thrown when the flag was found set: nothing to report, the newer request answers instead.
struct ConversionCancelled {};

inline void stopIfCancelled(const CancelFlag* cancel) {
    if (cancel && cancel->load(std::memory_order_relaxed)) throw ConversionCancelled{};
}

}  // namespace vantrel::logo

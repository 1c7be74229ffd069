// LegalIO: one channel layout (input count, output count) that a plug-in accepts.
#pragma once

#include <cstdint>

/// One accepted channel layout.
struct LegalIO
{
    std::int32_t numInputChannels  = 0;
    std::int32_t numOutputChannels = 0;

    constexpr bool operator==(const LegalIO&) const = default;
};

/// The layout in `layouts` that fits `numInputs` to `numOutputs` best: an exact
/// match if there is one, otherwise the one with the smallest total difference in
/// channel counts (the earlier one on a tie). -1 when `layouts` is empty.
template <typename Layouts>
int bestLegalIO(const Layouts& layouts, std::int64_t numInputs, std::int64_t numOutputs)
{
    int          best      = -1;
    std::int64_t bestScore = 0;
    int          i         = 0;
    for (const LegalIO& io : layouts) {
        const std::int64_t dIn  = io.numInputChannels - numInputs;
        const std::int64_t dOut = io.numOutputChannels - numOutputs;
        const std::int64_t score = (dIn < 0 ? -dIn : dIn) + (dOut < 0 ? -dOut : dOut);
        if (best < 0 || score < bestScore) {
            best      = i;
            bestScore = score;
        }
        ++i;
    }
    return best;
}

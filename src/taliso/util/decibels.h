// The gain computer's decibel conversions, to the bits of 80-bit extended
// precision. Each function returns exactly the float that the extended steps
// written beside it give, for every input.
//
//     levelDb(e)             (float)(20.0L * log10l(e))
//     meanLevelDb(sum)       (float)(double)(20.0L * log10l((double)sum * 0.5))
//     powerOfTenDb(x)        (float)exp10l(x)
//     gainOfDb(g)            (float)exp10l(g / 20.0f)
//
// meanLevelDb is the level of a linked pair: sum is the float sum of both
// envelopes, halved in double, and the extended result is rounded to double
// first, then to float.
//
// Each call first estimates the result in double (taliso/util/decibelsteps.h,
// relative error below 2^-48) and returns it when every value within 2^-44 of
// it rounds to the same float; otherwise (about one input in a million, and
// zero, negative, denormal and non-finite inputs, and exponents outside the
// gain curve's [-4.8, 0]) it runs the extended steps. The *Extended forms
// are those steps alone, for the fallback, the tests and the benchmarks.
// The results do not depend on the MXCSR mode (denormals-are-zero included)
// as long as the x87 unit runs at 64-bit precision, round to nearest.
//
// The fast forms are inline: on the feedback recursion a call would cost
// more than the estimate. The extended steps stay out of line.
#pragma once

#include "taliso/util/decibelsteps.h"

#include <cstdint>

[[gnu::cold]] float levelDbExtended(float envelope);
[[gnu::cold]] float meanLevelDbExtended(float envelopeSum);
[[gnu::cold]] float powerOfTenDbExtended(float exponent);

namespace decibelsteps {

/// The steps every scalar conversion shares: the estimate, rounded to float,
/// where the input lies in the fast domain and every value within the
/// margin rounds to that float; the extended steps on the input otherwise.
template <class Estimate>
[[gnu::always_inline]] inline float settledOr(bool inDomain, Estimate estimate, float (*extended)(float), float input)
{
    if (inDomain) [[likely]] {
        const double y = estimate();
        if (settlesToOneFloat<lanes::Lanes1>(y)) [[likely]]
            return static_cast<float>(y);
    }
    return extended(input);
}

} // namespace decibelsteps

[[gnu::always_inline]] inline float levelDb(float envelope)
{
    using namespace decibelsteps;
    const std::uint32_t bits = lanes::cast<std::uint32_t>(envelope);
    return settledOr(levelInDomain<lanes::Lanes1>(bits), [&] { return levelEstimate<lanes::Lanes1>(bits, 0); },
                     levelDbExtended, envelope);
}

[[gnu::always_inline]] inline float meanLevelDb(float envelopeSum)
{
    using namespace decibelsteps;
    const std::uint32_t bits = lanes::cast<std::uint32_t>(envelopeSum);
    return settledOr(levelInDomain<lanes::Lanes1>(bits), [&] { return levelEstimate<lanes::Lanes1>(bits, -1); },
                     meanLevelDbExtended, envelopeSum);
}

[[gnu::always_inline]] inline float powerOfTenDb(float exponent)
{
    using namespace decibelsteps;
    return settledOr(powerInDomain<lanes::Lanes1>(lanes::cast<std::uint32_t>(exponent)),
                     [&] { return powerEstimate<lanes::Lanes1>(exponent); }, powerOfTenDbExtended, exponent);
}

/// powerOfTenDb(decibels / 20.0f), bit for bit: the linear gain of a gain in
/// dB. The estimate's reduction starts from the decibels while the division
/// runs.
[[gnu::always_inline]] inline float gainOfDb(float decibels)
{
    using namespace decibelsteps;
    const float exponent = decibels / 20.0f;
    return settledOr(powerInDomain<lanes::Lanes1>(lanes::cast<std::uint32_t>(exponent)),
                     [&] { return powerEstimate<lanes::Lanes1>(exponent, static_cast<double>(decibels) * stepsPerDecibel); },
                     powerOfTenDbExtended, exponent);
}

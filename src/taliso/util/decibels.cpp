/*
 * Out-of-line extended steps behind the fast decibel conversions: each works in long double and
 * rounds once to float.
 */
#include "taliso/util/decibels.h"

#include <cmath>

float levelDbExtended(float envelope)
{
    return static_cast<float>(20.0L * std::log10(static_cast<long double>(envelope)));
}

float meanLevelDbExtended(float envelopeSum)
{
    // Halving a float in double is exact, so the mean adds no rounding.
    const double      mean  = static_cast<double>(envelopeSum) * 0.5;
    const long double level = 20.0L * std::log10(static_cast<long double>(mean));
    return static_cast<float>(static_cast<double>(level));
}

float powerOfTenDbExtended(float exponent)
{
    return static_cast<float>(exp10l(static_cast<long double>(exponent)));
}

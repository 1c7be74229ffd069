#include "taliso/util/decibels.h"

#include "taliso/util/decibelsteps.h"

#include <cmath>

using lanes::Lanes1;

float levelDbExtended(float envelope)
{
    return static_cast<float>(20.0L * std::log10(static_cast<long double>(envelope)));
}

float meanLevelDbExtended(float envelopeSum)
{
    const double      mean  = static_cast<double>(envelopeSum) * 0.5;
    const long double level = 20.0L * std::log10(static_cast<long double>(mean));
    return static_cast<float>(static_cast<double>(level));
}

float powerOfTenDbExtended(float exponent)
{
    return static_cast<float>(exp10l(static_cast<long double>(exponent)));
}

float levelDb(float envelope)
{
    const std::uint32_t bits = lanes::cast<std::uint32_t>(envelope);
    if (decibelsteps::levelInDomain<Lanes1>(bits)) {
        const double y = decibelsteps::levelEstimate<Lanes1>(bits, 0);
        if (decibelsteps::settlesToOneFloat<Lanes1>(y))
            return static_cast<float>(y);
    }
    return levelDbExtended(envelope);
}

float meanLevelDb(float envelopeSum)
{
    const std::uint32_t bits = lanes::cast<std::uint32_t>(envelopeSum);
    if (decibelsteps::levelInDomain<Lanes1>(bits)) {
        const double y = decibelsteps::levelEstimate<Lanes1>(bits, -1);
        if (decibelsteps::settlesToOneFloat<Lanes1>(y))
            return static_cast<float>(y);
    }
    return meanLevelDbExtended(envelopeSum);
}

float powerOfTenDb(float exponent)
{
    if (decibelsteps::powerInDomain<Lanes1>(lanes::cast<std::uint32_t>(exponent))) {
        const double y = decibelsteps::powerEstimate<Lanes1>(exponent);
        if (decibelsteps::settlesToOneFloat<Lanes1>(y))
            return static_cast<float>(y);
    }
    return powerOfTenDbExtended(exponent);
}

/*
 * Both scales share one design step that differs only in the logarithm taken of out.min / out.max;
 * convert clamps the input to the stored range, then applies the exponential or the base-10
 * logarithm.
 */
#include "taliso/util/scale.h"

#include <cmath>

namespace {

/// a and b for a scale whose exponent coefficient uses `logarithm` (extended precision).
template <typename Log>
void design(Scale& s, RealRange in, RealRange out, Log logarithm)
{
    s.inputRange = in;
    const float ends = out.min / out.max;
    const float span = in.min - in.max;
    // With in {0, 1} and out {1, 100}: ends is 0.01 and span is -1, so log10 gives b = 2, ln gives
    // b = 4.605, and a = 1 / e^0 = 1.
    s.b = static_cast<float>(logarithm(static_cast<long double>(ends)) / static_cast<long double>(span));
    s.a = out.min / expf(in.min * s.b);
}

} // namespace

void LinearToLogScale::initialize(RealRange inRange, RealRange outRange)
{
    design(*this, inRange, outRange, [](long double v) { return std::log10(v); });
}

float LinearToLogScale::convert(float x)
{
    return expf(clamp(x) * b) * a;
}

void LogToLinearScale::initialize(RealRange inRange, RealRange outRange)
{
    design(*this, inRange, outRange, [](long double v) { return std::log(v); });
}

float LogToLinearScale::convert(float x)
{
    const float ratio = clamp(x) / a;
    return static_cast<float>(std::log10(static_cast<long double>(ratio)) / static_cast<long double>(b));
}

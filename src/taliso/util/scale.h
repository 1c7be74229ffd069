// Range scales: map a clamped input range exponentially or logarithmically.
//
//     LinearToLogScale s;
//     s.initialize({0, 1}, {1, 100});
//     s.convert(0);       // 1: the low end maps onto out.min
//     s.convert(1);       // e^2 = 7.389: out.min * e^(log10(out.max / out.min))
//
// LinearToLogScale: y = a e^(b x) with b = log10(out.min / out.max) / (in.min - in.max)
// LogToLinearScale: y = log10(x / a) / b with b = ln(out.min / out.max) / (in.min - in.max)
// and in both a = out.min / e^(in.min b). The input is clamped to the input
// range first; before initialize every result is not-a-number.
#pragma once

#include <limits>

struct RealRange
{
    float min;
    float max;

    friend bool operator==(RealRange l, RealRange r) { return l.min == r.min && l.max == r.max; }
};

class Scale
{
public:
    virtual ~Scale() = default;

    virtual void  initialize(RealRange inRange, RealRange outRange) = 0;
    virtual float convert(float x) = 0;
    virtual float getA() { return a; }
    virtual float getB() { return b; }

    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    float     a          = nan; ///< output factor
    float     b          = nan; ///< exponent coefficient
    RealRange inputRange = {nan, nan};

protected:
    /// x clamped to inputRange; a NaN passes through.
    float clamp(float x) const
    {
        float c = x < inputRange.min ? inputRange.min : x;
        return c > inputRange.max ? inputRange.max : c;
    }
};

class LinearToLogScale : public Scale
{
public:
    void  initialize(RealRange inRange, RealRange outRange) override;
    float convert(float x) override;
};

class LogToLinearScale : public Scale
{
public:
    void  initialize(RealRange inRange, RealRange outRange) override;
    float convert(float x) override;
};

#include "tube.h"

#include "framework/core/memory.h"

#include <cmath>

Tube::Tube() : detector(mallocNew<PeakDetector<float>>()) {}

Tube::~Tube() { destroyFree(detector); }

void Tube::setSampleRate(float rate)
{
    detector->setSampleRate(rate);
    detector->setEnvelope(10, 10);
    detector->detect(0);
}

void Tube::setGainFactor(float d)
{
    drive    = d;
    mix      = d / 10.0f;
    posDrive = d * 0.5f;
    const float above = d + -1.0f;
    negDrive = (above < 0 ? 0.0f : above) * 0.5f; // a NaN stays NaN
}

float Tube::getNextSample(float x)
{
    const float env = detector->getEnvelope();
    const float y   = calcSigmoid(x, env);
    detector->detect(1.5f * y);
    const float t1 = y * mix;
    const float t2 = (1.0f - mix) * x;
    return t1 + t2;
}

float Tube::calcSigmoid(float x, float env)
{
    const double u = static_cast<double>(1.0f - env);
    const double e = static_cast<double>(env);
    kPos = static_cast<float>(2.5 * u + static_cast<double>(posDrive) * e);
    kNeg = static_cast<float>(2.25 * u + static_cast<double>(negDrive) * e);
    const float k = x >= 0 ? kPos : kNeg;
    if (k == 0) // the curve's limit; the quotient would be 0 / 0
        return x;
    return atanf(k * x) / atanf(k);
}

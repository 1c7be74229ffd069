/*
 * The setters configure the detector, and getNextSample runs one sample through a Run, so a single
 * call and block processing share one step.
 */
#include "tube.h"

Tube::Tube() : detector(mallocOwned<PeakDetector<float>>()) {}

Tube::~Tube() = default;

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
    Run r = run();
    const float t = r.step(x);
    // keep also rewrites kPos and kNeg, because the run has stepped.
    keep(r);
    return t;
}

float Tube::calcSigmoid(float x, float env) { return shape(x, env, posDrive, negDrive, kPos, kNeg); }

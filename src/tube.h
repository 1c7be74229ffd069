// Tube: the drive stage. An asymmetric arctangent saturator whose steepness
// follows the envelope of its own output, mixed with the dry input in
// proportion to the drive (0 to 10).
//
//     Tube tube;
//     tube.setSampleRate(48000);
//     tube.setGainFactor(drive);          // once per block
//     float y = tube.getNextSample(x);
//
// Each half of the curve maps its end of -1..1 onto itself:
//
//     y = atan(k x) / atan(k),   k = kPos for x >= 0, kNeg otherwise
//
// At envelope 0 the steepness is 2.5 above zero and 2.25 below; it moves
// linearly towards posDrive and negDrive as the envelope reaches 1. At a
// steepness of exactly 0 the curve is its limit, y = x.
#pragma once

#include "taliso/util/envelope.h"

#include <limits>

class Tube
{
public:
    Tube();
    virtual ~Tube();
    Tube(const Tube&)            = delete;
    Tube& operator=(const Tube&) = delete;

    /// Sets the detector's rate and its 10 ms times, then lets it hear one silent sample.
    virtual void  setSampleRate(float rate);
    /// drive = d, mix = d / 10, posDrive = d / 2, negDrive = max(0, d - 1) / 2.
    virtual void  setGainFactor(float d);
    virtual float getNextSample(float x);
    /// The shaping curve at envelope env; stores kPos and kNeg.
    virtual float calcSigmoid(float x, float env);

    PeakDetector<float>* detector;  ///< owned; follows 1.5 times the shaped signal
    float kPos = 4.5f;              ///< steepness above zero
    float kNeg = 4.1f;              ///< steepness below zero
    float posDrive = unset;         ///< kPos at envelope 1
    float negDrive = unset;         ///< kNeg at envelope 1
    float drive    = unset;
    float mix      = unset;         ///< share of the shaped signal; not-a-number until setGainFactor

private:
    static constexpr float unset = std::numeric_limits<float>::quiet_NaN();
};

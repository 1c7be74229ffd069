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
//
// Block processing holds the stage in locals with a Run, whose step is
// getNextSample:
//
//     Tube::Run run = tube.run();
//     for (...) t = run.step(x);
//     tube.keep(run);
#pragma once

#include "taliso/util/envelope.h"

#include <cmath>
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

    /// The curve at envelope env between the steepness at envelope 0 and
    /// posDrive / negDrive at envelope 1; writes both steepness values.
    static float shape(float x, float env, float posDrive, float negDrive, float& kPos, float& kNeg)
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

    /// The stage in locals for a run of samples.
    struct Run
    {
        PeakDetector<float>::Run follower; ///< the detector
        float posDrive, negDrive, mix, kPos, kNeg;

        /// getNextSample: shape at the envelope so far, let the detector hear
        /// 1.5 times the shaped value, mix with the input.
        float step(float x)
        {
            const float y = shape(x, follower.envelope, posDrive, negDrive, kPos, kNeg);
            follower.feed(PeakDetector<float>::rectify(1.5f * y));
            const float t1 = y * mix;
            const float t2 = (1.0f - mix) * x;
            return t1 + t2;
        }
    };
    Run  run() const { return {detector->run(), posDrive, negDrive, mix, kPos, kNeg}; }
    /// Takes over the envelope and steepness a run reached.
    void keep(const Run& r)
    {
        detector->keep(r.follower);
        kPos = r.kPos;
        kNeg = r.kNeg;
    }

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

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

#include "framework/core/memory.h"
#include "taliso/util/arctangent.h"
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

    /// The steepness at envelope env, moving from atZero at envelope 0 to
    /// atOne at envelope 1.
    static float steepness(float env, double atZero, float atOne)
    {
        const double u = static_cast<double>(1.0f - env);
        const double e = static_cast<double>(env);
        return static_cast<float>(atZero * u + static_cast<double>(atOne) * e);
    }
    /// atan(k x) / atan(k), and x itself at k = 0 (the curve's limit; the
    /// quotient would be 0 / 0). Each arctangent is rounded correctly to
    /// float, so the curve is the same with every C library.
    static float curve(float x, float k)
    {
        if (k == 0)
            return x;
        return arctangent(k * x) / arctangent(k);
    }
    /// The curve at envelope env between the steepness at envelope 0 and
    /// posDrive / negDrive at envelope 1; writes both steepness values.
    static float shape(float x, float env, float posDrive, float negDrive, float& kPos, float& kNeg)
    {
        kPos = steepness(env, 2.5, posDrive);
        kNeg = steepness(env, 2.25, negDrive);
        return curve(x, x >= 0 ? kPos : kNeg);
    }

    /// The stage in locals for a run of samples. A step works out only the
    /// steepness its sample's sign uses; keep writes both as the last step's
    /// shape would have.
    struct Run
    {
        PeakDetector<float>::Run follower; ///< the detector
        float posDrive, negDrive, mix;
        float shapedAt = 0;   ///< the envelope the last step shaped at
        bool  stepped  = false;

        /// getNextSample: shape at the envelope so far, let the detector hear
        /// 1.5 times the shaped value, mix with the input.
        float step(float x)
        {
            const bool  rising = x >= 0;
            const float k = steepness(follower.envelope, rising ? 2.5 : 2.25, rising ? posDrive : negDrive);
            shapedAt = follower.envelope;
            stepped  = true;
            const float y = curve(x, k);
            follower.feed(PeakDetector<float>::rectify(1.5f * y));
            const float t1 = y * mix;
            const float t2 = (1.0f - mix) * x;
            return t1 + t2;
        }
    };
    Run  run() const { return {detector->run(), posDrive, negDrive, mix}; }
    /// Takes over the envelope and steepness a run reached.
    void keep(const Run& r)
    {
        detector->keep(r.follower);
        if (r.stepped) {
            kPos = steepness(r.shapedAt, 2.5, r.posDrive);
            kNeg = steepness(r.shapedAt, 2.25, r.negDrive);
        }
    }

    Owned<PeakDetector<float>> detector; ///< follows 1.5 times the shaped signal
    float kPos     = 4.5f;               ///< steepness above zero
    float kNeg     = 4.1f;               ///< steepness below zero
    float posDrive = unset;              ///< kPos at envelope 1
    float negDrive = unset;              ///< kNeg at envelope 1
    float drive    = unset;
    float mix      = unset;              ///< share of the shaped signal; not-a-number until setGainFactor

private:
    static constexpr float unset = std::numeric_limits<float>::quiet_NaN();
};

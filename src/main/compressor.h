// MorvaneCompressor: the compressor of one channel. Its level detector hears
// the signal through a fourth-order Butterworth high-pass, taken either from
// the channel's input (feed-forward) or from the compressor's own output
// (feedback).
//
//     MorvaneCompressor<float> comp;
//     comp.setSampleRate(48000);
//     comp.setParams(10, 100, -20, 4, 6);
//     comp.setDetectorHighpass(80);       // Hz; 0 lets the detector hear everything
//     comp.setDetectorMode(true);         // true: feed-forward, false: feedback
//     float y = comp.getNextSample(x);
//
// Feed-forward: a sample's gain already reflects that sample. Feedback: it
// reflects the outputs up to the previous sample, so a fresh compressor's
// first gain is exactly 1.
//
// Blocks: a DetectorRun holds the detector path (high-pass states and
// envelope) in locals; in feed-forward mode a block's envelopes come first and
// calcCompressorGains turns them into gains, while a FeedbackRun steps the
// feedback recursion. Both step exactly as getNextSample does.
#pragma once

#include "framework/core/memory.h"
#include "taliso/effect/compressor.h"
#include "taliso/filter/highpass.h"

#include <bit>
#include <cstdint>
#include <limits>

template <typename T>
class MorvaneCompressor : public Compressor<T>
{
public:
    using Compressor<T>::detector;
    using Compressor<T>::threshold;
    using Compressor<T>::ratio;
    using Compressor<T>::knee;
    using Compressor<T>::sampleRate;

    static constexpr int detectorOrder    = 4;
    static constexpr int detectorSections = ButterworthHPNthOrder<T>::sectionsFor(detectorOrder);

    MorvaneCompressor() : detectorHighpass(mallocOwned<ButterworthHPNthOrder<T>>(detectorOrder)) {}

    T    getNextSample(T x) override;
    /// The high-pass first (nothing at an unchanged rate, so its state
    /// survives a host reset), then the stored rate and the detector's.
    void setSampleRate(T rate) override;
    /// Passes the cutoff (Hz) to the high-pass unless it equals the last one.
    virtual void setDetectorHighpass(T cutoff);
    /// true: feed-forward; false: feedback.
    virtual void setDetectorMode(bool feedForward_) { feedForward = feedForward_; }

    /// The detector path in locals for a run of samples; V is T, or several
    /// compressors' paths in the lanes of a vector.
    template <class V>
    struct DetectorRunOf
    {
        ButterworthRun<T, detectorSections, V>          highpass;
        typename EnvelopeDetector<T>::template RunOf<V> follower;

        /// What getNextSample does to the detector with x; returns the new envelope.
        [[gnu::always_inline]] V hear(V x) { return follower.feed(lanes::abs(highpass.step(x))); }
    };
    using DetectorRun = DetectorRunOf<T>;
    DetectorRun detectorRun() const { return {ButterworthRun<T, detectorSections>(*detectorHighpass), detector->run()}; }
    /// Takes over the high-pass states and the envelope a run reached.
    void keep(const DetectorRun& r)
    {
        r.highpass.keep(*detectorHighpass);
        detector->keep(r.follower);
    }

    /// Whether the detector paths of these compressors can share one run
    /// (their high-passes agree on passing through).
    static bool canShareDetectorRun(MorvaneCompressor* const* compressors, int count)
    {
        for (int c = 1; c < count; ++c)
            if (compressors[c]->detectorHighpass->passThrough != compressors[0]->detectorHighpass->passThrough)
                return false;
        return true;
    }
    /// Compressor c's detector path in lane c, for c < count (they must be
    /// able to share a run); the other lanes idle at 0.
    template <class V>
    static DetectorRunOf<V> detectorRun(MorvaneCompressor* const* compressors, int count)
    {
        const ButterworthHPNthOrder<T>* highpasses[sizeof(V) / sizeof(T)];
        DetectorRunOf<V> r{};
        for (int c = 0; c < count; ++c) {
            highpasses[c]             = compressors[c]->detectorHighpass.get();
            r.follower.envelope[c]    = compressors[c]->detector->envelope;
            r.follower.attackCoef[c]  = compressors[c]->detector->attackCoef;
            r.follower.releaseCoef[c] = compressors[c]->detector->releaseCoef;
        }
        r.highpass = ButterworthRun<T, detectorSections, V>(highpasses, count);
        return r;
    }
    /// Takes over lane c's high-pass states and envelope for compressor c.
    template <class V>
    static void keep(MorvaneCompressor* const* compressors, int count, const DetectorRunOf<V>& r)
    {
        for (int c = 0; c < count; ++c) {
            r.highpass.keep(*compressors[c]->detectorHighpass, c);
            compressors[c]->detector->envelope = r.follower.envelope[c];
        }
    }

    /// Feedback mode a sample at a time with the detector path in locals:
    /// step(x) is getNextSample(x). The partner's envelope must hold still
    /// while the run lasts; keep writes the run's state back. The gain
    /// comes from the curve's own steps (an override of calcCompressorGain
    /// is not consulted), which write kneeX and kneeY once, at keep.
    class FeedbackRun
    {
    public:
        explicit FeedbackRun(MorvaneCompressor& c)
            : compressor(c), path(c.detectorRun()), curve(c.currentGainCurve()),
              partnerEnvelope(c.linkedDetector ? c.linkedDetector->envelope : T(0))
        {
        }

        [[gnu::always_inline]] T step(T x)
        {
            // Below the curve's unity bound (on the envelope, or a linked pair's
            // sum) the gain is exactly 1 and the knee is not entered.
            const T e     = path.follower.envelope;
            const T input = curve.linked ? e + partnerEnvelope : e;
            T gain = 1;
            if (!(std::bit_cast<std::uint32_t>(input) < curve.unityBelow)) {
                ++working;
                const T level = levelOfInput(curve, input);
                enteredKnee   = enteredKnee || curve.insideKnee(level);
                gain          = curve.gain(level);
            }
            const T y = gain * x;
            path.hear(y);
            return y;
        }
        /// How many steps so far had a gain worked out (the others were below the unity bound).
        int worked() const { return working; }
        void keep() const
        {
            compressor.keep(path);
            if (enteredKnee) {
                compressor.kneeX[0] = curve.kneeLo; compressor.kneeX[1] = curve.kneeTop;
                compressor.kneeY[0] = 0;            compressor.kneeY[1] = curve.slope;
            }
        }

    private:
        MorvaneCompressor&  compressor;
        DetectorRun         path;
        const GainCurve<T>& curve;
        T                   partnerEnvelope;
        bool                enteredKnee = false;
        int                 working     = 0;
    };

    Owned<ButterworthHPNthOrder<T>> detectorHighpass;
    bool feedForward = true;
    T    lastCutoff  = std::numeric_limits<T>::quiet_NaN();
};

template <typename T>
T MorvaneCompressor<T>::getNextSample(T x)
{
    if (feedForward)
        detector->detect(detectorHighpass->getNextSample(x));
    const T gain = this->calcCompressorGain(this->detectedLevel(), threshold, ratio, knee);
    const T y = gain * x;
    if (!feedForward)
        detector->detect(detectorHighpass->getNextSample(y));
    return y;
}

template <typename T>
void MorvaneCompressor<T>::setSampleRate(T rate)
{
    detectorHighpass->setSampleRate(rate);
    sampleRate = rate;
    detector->setSampleRate(rate);
}

template <typename T>
void MorvaneCompressor<T>::setDetectorHighpass(T cutoff)
{
    if (cutoff == lastCutoff)
        return;
    lastCutoff = cutoff;
    detectorHighpass->setFrequency(cutoff);
}

// The float instance lives in main/compressor.cpp; users of the header link to it.
extern template class MorvaneCompressor<float>;

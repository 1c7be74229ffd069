// DynamicsProcessor: the base of level-driven effects. It owns a peak
// detector, holds the threshold / ratio / knee settings and can be linked to
// a partner so that both follow the mean of their two envelopes.
//
//     left.setSampleRate(48000);
//     left.setParams(10, 100, -20, 4, 6);     // attack ms, release ms, threshold dB, ratio, knee dB
//     left.linkStereo(&right);                // links both sides
#pragma once

#include "framework/core/memory.h"
#include "taliso/effect/effect.h"
#include "taliso/util/envelope.h"

#include <limits>

template <typename T>
class DynamicsProcessor : public AudioEffect<T>
{
public:
    using AudioEffect<T>::sampleRate;

    DynamicsProcessor() : detector(mallocOwned<PeakDetector<T>>()) {}
    DynamicsProcessor(const DynamicsProcessor&)            = delete;
    DynamicsProcessor& operator=(const DynamicsProcessor&) = delete;

    /// The base processes nothing: 0 for every input.
    T    getNextSample(T) override { return 0; }
    void reset() override {}
    /// Stores the rate here and in the detector; resets nothing, and the
    /// detector's coefficients wait for the next setParams.
    void setSampleRate(T rate) override
    {
        sampleRate = rate;
        detector->setSampleRate(rate);
    }

    /// Recomputes the detector's times (ms) and stores the curve, on every call.
    virtual void setParams(T attack, T release, T threshold_, T ratio_, T knee_)
    {
        detector->setEnvelope(attack, release);
        threshold = threshold_;
        ratio     = ratio_;
        knee      = knee_;
    }
    /// Each side hears the other's detector from now on.
    virtual void linkStereo(DynamicsProcessor* other)
    {
        linkedDetector        = other->detector.get();
        other->linkedDetector = detector.get();
    }

    static constexpr T nan = std::numeric_limits<T>::quiet_NaN();

    Owned<PeakDetector<T>> detector;
    PeakDetector<T>* linkedDetector = nullptr; ///< the partner's, not owned
    T threshold = nan;                         ///< dB
    T ratio     = nan;                         ///< input dB per output dB above the threshold
    T knee      = nan;                         ///< width in dB
    T kneeX[2]  = {nan, nan};                  ///< knee ramp scratch: level ends
    T kneeY[2]  = {nan, nan};                  ///< knee ramp scratch: slope ends
};

// The float instance lives in taliso/effect/dynamics.cpp; users of the header link to it.
extern template class DynamicsProcessor<float>;

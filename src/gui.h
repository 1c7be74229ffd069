// MorvaneGUI: the plug-in's editor. It is the root of the element tree, paints
// the background picture beneath everything, owns the read-out font and the
// pictures its widgets draw with, creates the 32 widgets bound to the client's
// parameters, places them (reflow), keeps the Gain knob and its ring enabled
// only while "Auto-Gain" is true, and hands the audio thread's input level to
// the transfer-curve display.
//
//     IGraphics* editor = client->graphics();        // MorvaneClient::createGraphics
//     editor->openUI(hostWindow);                     // reflow, whole editor dirty, window
//     static_cast<MorvaneGUI*>(editor)->updateMeter(0.1f);   // audio thread, while held
//
// Widgets in creation order, which is also their drawing order and the order in
// which a press is offered to them:
//
//     display; eight rings; knob caps; eight knobs (the sixth is the Gain knob);
//     eight read-outs; Wet/Dry read-out; Auto-Gain and Bypass switches; Mix
//     slider (with its handle); FB and FF indicators.
//
// Knob order, for rings, knobs and read-outs: Threshold, Attack, Release, Ratio
// (top row), Knee, Gain, Drive, Detector Highpass (bottom row).
//
// Threads: construction, reflow and destruction run on the host's thread that
// makes the editor requests; updateMeter on the audio thread, between
// graphicsAcquire and graphicsRelease; onParameterChanged on whichever thread
// changed "Auto-Gain". The Gain ring and knob follow the latest value of
// "Auto-Gain" from construction on, whatever thread changes it and when.
#pragma once

#include "client/params.h"
#include "flatwidgets/flatbackground.h"
#include "framework/math/box.h"
#include "main/paramindex.h"

#include <mutex>

class Font;
class MorvaneClient;
class OwnedImage;
class UIBitmap;
class UIFilmstripKnob;
class UIGainKnob;
class UIImageSwitch;
class UIInputOutputDisplay;
class UIKnobTrail;
class UIParamLabel;
class UISlider;

class MorvaneGUI : public FlatBackgroundGUI<"background.jpg">, public IParameterListener
{
public:
    static constexpr int designWidth  = 1241;
    static constexpr int designHeight = 671;
    static constexpr int knobCount    = 8;
    static constexpr int gainKnob     = 5; ///< position of Gain in knob order

    /// The parameter of each knob, in knob order.
    static constexpr MorvaneParam knobParams[knobCount] = {
        paramThreshold, paramAttack, paramRelease, paramRatio,
        paramKnee,      paramGain,   paramDrive,   paramDetectorHighpass};

    /// Builds the whole editor for `client` (not owned). No box is computed until
    /// the window opens; the Gain ring and knob show the current "Auto-Gain" state.
    explicit MorvaneGUI(MorvaneClient* client);

    /// Closes the window if it is open and leaves the "Auto-Gain" listeners; the
    /// font and the pictures go next, then the element tree frees the widgets.
    ~MorvaneGUI() override;

    // ---- layout -----------------------------------------------------------------

    /// Places every widget in proportion to `availableSpace` (the window box).
    void reflow(Box availableSpace) override;

    /// `fraction` of the root's current width / height, to the nearest integer.
    int relativeWidth(float fraction) const;
    int relativeHeight(float fraction) const;

    /// The rule of the layout: the 32-bit float product dimension × fraction,
    /// rounded half away from zero.
    static int relative(float fraction, float dimension);

    // ---- audio thread -----------------------------------------------------------

    /// Hands the input level (linear amplitude) to the transfer-curve display.
    virtual void updateMeter(float level);

    // ---- IParameterListener -------------------------------------------------------

    /// "Auto-Gain" changed: the Gain ring and knob are enabled exactly while it is true.
    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    // ---- the widgets (not owned: the element tree owns them) ----------------------

    UIInputOutputDisplay* display() const noexcept { return display_; }
    UIKnobTrail*          ring(int i) const noexcept { return rings_[i]; }
    UIFilmstripKnob*      knob(int i) const noexcept { return knobs_[i]; }
    UIParamLabel*         readout(int i) const noexcept { return readouts_[i]; }
    UIParamLabel*         wetDryReadout() const noexcept { return wetDryReadout_; }
    UIImageSwitch*        autoGainSwitch() const noexcept { return autoGainSwitch_; }
    UIImageSwitch*        bypassSwitch() const noexcept { return bypassSwitch_; }
    UIImageSwitch*        ffIndicator() const noexcept { return ffIndicator_; }
    UIImageSwitch*        fbIndicator() const noexcept { return fbIndicator_; }
    UIBitmap*             knobCaps() const noexcept { return knobCaps_; }
    UISlider*             mixSlider() const noexcept { return mixSlider_; }

private:
    /// Reads "Auto-Gain" and enables or disables the Gain ring and knob. Runs are
    /// serialised, each reading the value inside, so the last one shows the latest value.
    void applyAutoGain();

    MorvaneClient*    client_;
    Owned<Font>       font_;
    Owned<OwnedImage> switchOn_;
    Owned<OwnedImage> switchOff_;
    Owned<OwnedImage> knobCapsPicture_;
    Owned<OwnedImage> knobFilmstrip_;
    Owned<OwnedImage> fbLit_;
    Owned<OwnedImage> fbUnlit_;
    Owned<OwnedImage> ffLit_;
    Owned<OwnedImage> ffUnlit_;

    UIInputOutputDisplay* display_ = nullptr;
    UIKnobTrail*          rings_[knobCount]    = {};
    UIFilmstripKnob*      knobs_[knobCount]    = {};
    UIParamLabel*         readouts_[knobCount] = {};
    UIParamLabel*         wetDryReadout_  = nullptr;
    UIImageSwitch*        autoGainSwitch_ = nullptr;
    UIImageSwitch*        bypassSwitch_   = nullptr;
    UIImageSwitch*        ffIndicator_    = nullptr;
    UIImageSwitch*        fbIndicator_    = nullptr;
    UIBitmap*             knobCaps_       = nullptr;
    UISlider*             mixSlider_      = nullptr;
    UIGainKnob*           gainKnob_       = nullptr;
    BoolParameter*        autoGain_; ///< "Auto-Gain": true while the Gain knob sets the makeup

    // "Auto-Gain" may be changed on another thread while the constructor still
    // creates the widgets: the handler does nothing until they exist (ready_),
    // and every application of the value runs under autoGainLock_.
    std::mutex autoGainLock_;
    bool       ready_ = false; // under autoGainLock_
};

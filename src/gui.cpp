#include "gui.h"

#include "embeddedpicture.h"
#include "flatwidgets/flatknob.h"
#include "flatwidgets/imageswitch.h"
#include "framework/core/memory.h"
#include "framework/graphics/font.h"
#include "framework/graphics/image.h"
#include "gainknob.h"
#include "inputoutputdisplay.h"
#include "knobtrail.h"
#include "main/client.h"
#include "resources/embedded.h"
#include "slider.h"
#include "vlngui/bitmap.h"
#include "vlngui/paramlabel.h"

#include <cmath>

namespace {

// Where the widgets lie on the background picture, as fractions of the window's
// width (W) or height (H), in the order in which reflow uses them. Each is the
// 32-bit float nearest the four-digit decimal.
struct LayoutFractions
{
    float displayLeft   = 0.6684f; // W
    float displayTop    = 0.3465f; // H
    float displayRight  = 0.94f;   // W
    float displayBottom = 0.8607f; // H

    float ringLeft      = 0.0405f; // W: left edge of the first ring column
    float ringWidth     = 0.11f;   // W
    float ringTop       = 0.2662f; // H: top of the first ring row
    float ringHeight    = 0.1477f; // H
    float columnStep    = 0.1324f; // W
    float secondRowStep = 0.4094f; // H: second ring row below the first

    float knobOffsetX   = 0.0212f; // W: knob right of its ring's left edge
    float knobOffsetY   = 0.0101f; // H: knob below its ring's top edge

    float readoutTop     = 0.4306f; // H: first read-out row
    float readoutHeight  = 0.0515f; // H
    float readoutColumn1 = 0.0586f; // W
    float readoutWidth   = 0.0756f; // W
    float readoutColumn2 = 0.1904f; // W
    float readoutColumn3 = 0.3235f; // W
    float readoutColumn4 = 0.4553f; // W
    float secondReadoutTop = 0.8423f; // H: second read-out row and the Wet/Dry read-out

    float wetDryLeft  = 0.5744f; // W
    float wetDryWidth = 0.0441f; // W

    float sliderLeft   = 0.5828f; // W
    float sliderTop    = 0.2405f; // H
    float sliderBottom = 0.8591f; // H
    float sliderWidth  = 0.0326f; // W

    float indicatorTop    = 0.66f;   // H
    float indicatorHeight = 0.0157f; // H
    float indicatorWidth  = 0.0115f; // W
    float fbLeft          = 0.4365f; // W
    float ffLeft          = 0.5351f; // W

    float autoGainLeft = 0.6717f; // W
    float switchTop    = 0.2371f; // H: both switches
    float bypassOffset = 0.1511f; // W: Bypass switch right of the Auto-Gain switch's left edge
};

constexpr LayoutFractions fractions{};

// Colour and size of the nine read-outs. The size is 0.0157 of the design width
// (19.4837), to the nearest integer.
constexpr RGBA readoutColour{233, 233, 233, 255};
constexpr int  readoutTextSize  = 19;
constexpr int  filmstripFrames  = 260;
constexpr float knobSensitivity = 0.25f;

/// Makes a widget on the C heap and appends it to `root`'s children.
template <typename W, typename... Args>
W* addWidget(UIElement* root, Args&&... args)
{
    W* widget = mallocNew<W>(root->context(), static_cast<Args&&>(args)...);
    root->addChild(widget);
    return widget;
}

} // namespace

MorvaneGUI::MorvaneGUI(MorvaneClient* client)
    : FlatBackgroundGUI(makeSizeConstraintsFixed(designWidth, designHeight)), client_(client)
{
    autoGain_ = &boolParameter(*client, paramManualMakeup);
    autoGain_->addListener(this);

    setUpdateMargin(0);

    const std::span<const std::uint8_t> fontBytes = embeddedResource(resourceReadoutFont);
    font_ = mallocOwned<Font>(fontBytes.data(), fontBytes.size());

    switchOn_.reset(loadEmbeddedPicture(resourceSwitchOn));
    switchOff_.reset(loadEmbeddedPicture(resourceSwitchOff));
    knobCapsPicture_.reset(loadEmbeddedPicture(resourceKnobCaps));
    knobFilmstrip_.reset(loadEmbeddedPicture(resourceKnobFilmstrip));
    fbLit_.reset(loadEmbeddedPicture(resourceFBLit));
    fbUnlit_.reset(loadEmbeddedPicture(resourceFBUnlit));
    ffLit_.reset(loadEmbeddedPicture(resourceFFLit));
    ffUnlit_.reset(loadEmbeddedPicture(resourceFFUnlit));

    display_ = addWidget<UIInputOutputDisplay>(this, client);
    for (int i = 0; i < knobCount; ++i)
        rings_[i] = addWidget<UIKnobTrail>(this, &floatParameter(*client, knobParams[i]));
    knobCaps_ = addWidget<UIBitmap>(this, knobCapsPicture_.get());
    for (int i = 0; i < knobCount; ++i) {
        FloatParameter* p = &floatParameter(*client, knobParams[i]);
        if (i == gainKnob)
            knobs_[i] = gainKnob_ =
                addWidget<UIGainKnob>(this, p, knobFilmstrip_.get(), filmstripFrames, knobSensitivity);
        else
            knobs_[i] = addWidget<UIFilmstripKnob>(this, p, knobFilmstrip_.get(), filmstripFrames, knobSensitivity);
    }
    for (int i = 0; i < knobCount; ++i)
        readouts_[i] = addWidget<UIParamLabel>(this, &floatParameter(*client, knobParams[i]), font_.get(),
                                               readoutColour, readoutTextSize);
    wetDryReadout_  = addWidget<UIParamLabel>(this, &floatParameter(*client, paramWetDry), font_.get(), readoutColour,
                                              readoutTextSize);
    // The switches show their "on" picture while the parameter is true: OFF lit
    // for "Auto-Gain" (manual gain in use) and for "on/off" (processing).
    autoGainSwitch_ =
        addWidget<UIImageSwitch>(this, &boolParameter(*client, paramManualMakeup), switchOff_.get(), switchOn_.get());
    bypassSwitch_ =
        addWidget<UIImageSwitch>(this, &boolParameter(*client, paramOnOff), switchOff_.get(), switchOn_.get());
    mixSlider_      = addWidget<UISlider>(this, &floatParameter(*client, paramWetDry));
    // "Detector Input" true is feed-forward: FF lit, FB grey.
    fbIndicator_ =
        addWidget<UIImageSwitch>(this, &boolParameter(*client, paramDetectorInput), fbUnlit_.get(), fbLit_.get());
    ffIndicator_ =
        addWidget<UIImageSwitch>(this, &boolParameter(*client, paramDetectorInput), ffLit_.get(), ffUnlit_.get());

    // Show the truth at once: the Gain ring and knob follow "Auto-Gain" from now on.
    {
        std::lock_guard<std::mutex> lock(autoGainLock_);
        ready_ = true;
    }
    applyAutoGain();
}

MorvaneGUI::~MorvaneGUI()
{
    closeUI(); // nothing draws with the font or the pictures any more
    autoGain_->removeListener(this);
}

// ---- layout -------------------------------------------------------------------------

int MorvaneGUI::relative(float fraction, float dimension)
{
    const float product = dimension * fraction;
    return static_cast<int>(std::roundf(product));
}

int MorvaneGUI::relativeWidth(float fraction) const
{
    return relative(fraction, static_cast<float>(position().width()));
}

int MorvaneGUI::relativeHeight(float fraction) const
{
    return relative(fraction, static_cast<float>(position().height()));
}

void MorvaneGUI::reflow(Box availableSpace)
{
    const LayoutFractions& f = fractions;

    // 1. The root's box and the background's areas.
    FlatBackgroundGUI::reflow(availableSpace);

    // 2. The transfer-curve display.
    display_->setPosition(Box(relativeWidth(f.displayLeft), relativeHeight(f.displayTop),
                              relativeWidth(f.displayRight), relativeHeight(f.displayBottom)));
    display_->recalcPoints();

    // 3. Rings: two rows of four; the fourth column one pixel left of an even step.
    const int ringLeft = relativeWidth(f.ringLeft);
    const int ringW    = relativeWidth(f.ringWidth);
    const int ringTop  = relativeHeight(f.ringTop);
    const int ringH    = relativeHeight(f.ringHeight);
    const int step     = relativeWidth(f.columnStep);
    const int c1 = ringLeft + step, c2 = c1 + step, c3 = c2 + step - 1;
    const int columns[4] = {ringLeft, c1, c2, c3};
    const int rows[2]    = {ringTop, ringTop + relativeHeight(f.secondRowStep)};
    for (int i = 0; i < knobCount; ++i) {
        const int c = columns[i % 4], t = rows[i / 4];
        rings_[i]->setPosition(Box(c, t, c + ringW, t + ringH));
    }

    // 4. The knob caps cover the whole window.
    knobCaps_->setPosition(availableSpace);

    // 5. Knobs: one filmstrip frame each, on its ring's well.
    const int dx = relativeWidth(f.knobOffsetX);
    const int dy = relativeHeight(f.knobOffsetY);
    const int k  = knobFilmstrip_->width();
    for (int i = 0; i < knobCount; ++i) {
        const int c = columns[i % 4] + dx, t = rows[i / 4] + dy;
        knobs_[i]->setPosition(Box(c, t, c + k, t + k));
    }

    // 6. Read-outs: each column its own fraction; the Wet/Dry read-out on the second row.
    const int y1 = relativeHeight(f.readoutTop);
    const int y2 = relativeHeight(f.secondReadoutTop);
    const int rh = relativeHeight(f.readoutHeight);
    const int rw = relativeWidth(f.readoutWidth);
    const int readoutColumns[4] = {relativeWidth(f.readoutColumn1), relativeWidth(f.readoutColumn2),
                                   relativeWidth(f.readoutColumn3), relativeWidth(f.readoutColumn4)};
    for (int i = 0; i < knobCount; ++i) {
        const int x = readoutColumns[i % 4], y = i < 4 ? y1 : y2;
        readouts_[i]->setPosition(Box(x, y, x + rw, y + rh));
    }
    const int wetDryX = relativeWidth(f.wetDryLeft);
    wetDryReadout_->setPosition(Box(wetDryX, y2, wetDryX + relativeWidth(f.wetDryWidth), y2 + rh));

    // 7. The Mix slider places its handle itself.
    const int sliderX = relativeWidth(f.sliderLeft);
    mixSlider_->reflow(Box(sliderX, relativeHeight(f.sliderTop), sliderX + relativeWidth(f.sliderWidth),
                           relativeHeight(f.sliderBottom)));

    // 8. Indicators; the FF box is two pixels narrower than the FB box.
    const int iy = relativeHeight(f.indicatorTop);
    const int ih = relativeHeight(f.indicatorHeight);
    const int iw = relativeWidth(f.indicatorWidth);
    const int fbX = relativeWidth(f.fbLeft), ffX = relativeWidth(f.ffLeft);
    fbIndicator_->setPosition(Box(fbX, iy, fbX + iw, iy + ih));
    ffIndicator_->setPosition(Box(ffX, iy, ffX + iw - 2, iy + ih));

    // 9. Switches, the size of their pictures.
    const int sx = relativeWidth(f.autoGainLeft);
    const int sy = relativeHeight(f.switchTop);
    const int sw = switchOff_->width();
    const int sh = switchOn_->height();
    const int bx = sx + relativeWidth(f.bypassOffset);
    autoGainSwitch_->setPosition(Box(sx, sy, sx + sw, sy + sh));
    bypassSwitch_->setPosition(Box(bx, sy, bx + sw, sy + sh));
}

// ---- audio thread -------------------------------------------------------------------

void MorvaneGUI::updateMeter(float level) { display_->updateMeter(level); }

// ---- "Auto-Gain" ------------------------------------------------------------------------

void MorvaneGUI::onParameterChanged(Parameter* sender)
{
    if (sender->index() != autoGain_->index())
        return;
    applyAutoGain();
}

void MorvaneGUI::onBeginParameterEdit(Parameter*) {}

void MorvaneGUI::onEndParameterEdit(Parameter*) {}

void MorvaneGUI::applyAutoGain()
{
    std::lock_guard<std::mutex> lock(autoGainLock_);
    if (!ready_)
        return;
    rings_[gainKnob]->setDisabled(!autoGain_->value());
    gainKnob_->setDisabled(!autoGain_->value());
}

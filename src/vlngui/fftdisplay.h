// Bar level displays.
//
// FFTDisplay: eight vertical level bars side by side, drawn straight into the
// raw layer from eight values (fractions of the height, bar 0 on the left). It
// computes no spectrum: it shows the values it is given. Bound to a float
// parameter, bar 0 follows that parameter's value, in the parameter's own unit.
//
//     auto* bars = mallocNew<FFTDisplay>(context());
//     bars->initialize(80, 100, RGBA(40, 224, 59, 255));   // drawn area from the box's corner
//     bars->setValue(3, 0.75f);                             // any thread
//
// SingleDisplay: one shaded level bar on a buffered element. The first value
// of setValue passes through a logarithmic scale to the bar's height; the
// second sets how far a darker section reaches down from the bar's top; a
// marker line sits at the height of a parameter's normalised value; and a
// picture is composited over all of it. A pixel covers the layer beneath as
// far as the bar's colour and the picture over it do: by the colour's alpha
// where the picture is transparent, fully where the picture is opaque. So the
// area above the bar (colour RGBA(0, 0, 0, 0)) shows what lies beneath wherever
// the picture is transparent, and an opaque bar hides it.
//
//     auto* meter = mallocNew<SingleDisplay>(context(), framePicture, threshold, font);
//     meter->initialize(20, 200, RGBA(40, 224, 59, 255));
//     meter->setValue(level, reduction);                    // any thread
//
// Both draw an area of width × height pixels (from initialize, clipped to the
// box) from the element's top-left corner, and nothing before initialize.
// Parameters, picture and font are not owned.
#pragma once

#include "client/params.h"
#include "framework/graphics/bufferedelement.h"
#include "framework/graphics/element.h"
#include "vlngui/shared.h"

#include <atomic>
#include <span>
#include <string_view>

class Font;

class FFTDisplay : public UIElement, public IParameterListener
{
public:
    static constexpr int barCount = 8;

    explicit FFTDisplay(UIContext* context);
    /// Bar 0 follows `parameter`; the display listens to it until destroyed.
    FFTDisplay(UIContext* context, FloatParameter* parameter);
    ~FFTDisplay() override;

    /// The drawn area and the bar colour; marks the element dirty.
    virtual void initialize(int width, int height, RGBA colour);
    /// Copies the first eight values (fewer when fewer are given); marks dirty.
    virtual void setValues(std::span<const float> values);
    /// values[index] = value for an index from 0 to 7 (others are ignored); marks dirty.
    virtual void setValue(int index, float value);
    /// Bound to a parameter: values[0] = its current value (read without its lock).
    virtual void update();

    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    /// update(), then the bars: every pixel of the area inside the dirty
    /// rectangles becomes the bar colour or, above its bar's top, the background.
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    float value(int index) const noexcept { return values_[index].load(); }

    static constexpr RGBA backgroundColour{0, 0, 0, 0};

private:
    FloatParameter*    parameter_ = nullptr;
    std::atomic<float> values_[barCount] = {0.1f, 0.3f, 0.4f, 0.2f, 0.5f, 0.9f, 0.8f, 1.0f};
    SharedColour       barColour_{RGBA(40, 224, 59, 255)};
    std::atomic<int>   width_{0};
    std::atomic<int>   height_{0};
    bool               followsParameter_ = false;
};

class SingleDisplay : public UIBufferedElementRaw
{
public:
    SingleDisplay(UIContext* context, const OwnedImage* picture, Parameter* parameter, Font* font);

    /// Draws the bar, its darker top section, the marker and the picture into the
    /// colour buffer, and into the opacity buffer how far each pixel covers the
    /// layer beneath (picture alpha over the bar colour's alpha).
    void onDrawBufferedRaw(ImageRef colorBuffer, ImageRefL8 opacityBuffer) override;

    /// Sets the drawn area and the bar colour; the darker section's colour is the
    /// bar colour with 100 taken off red, green and blue (not below 0). Marks dirty.
    virtual void initialize(int width, int height, RGBA colour);
    /// level = the scale's convert(value); the darker section follows `reduction`. Marks dirty.
    virtual void setValue(float value, float reduction);
    /// "-Ndb" (at most four characters, N the reduction's magnitude without
    /// decimals) while the reduction is not zero, else the single blank it starts
    /// with. Not for use from several threads at once.
    virtual std::string_view greductionString();

    float level() const noexcept { return level_.load(); }
    float reduction() const noexcept { return reduction_.load(); }
    RGBA  reductionColour() const noexcept { return reductionColour_.load(); }

    static constexpr RGBA backgroundColour{0, 0, 0, 0};
    static constexpr RGBA markerColour{0, 255, 242, 255};

private:
    std::atomic<float> level_{0.0f};
    std::atomic<float> reduction_{0.0f};
    char               reductionText_[6] = {' ', 0, 0, 0, 0, 0};
    SharedColour       barColour_{RGBA(40, 224, 59, 255)};
    SharedColour       reductionColour_{RGBA(196, 0, 0, 255)};
    std::atomic<int>   width_{0};
    std::atomic<int>   height_{0};
    const OwnedImage*  picture_;
    Parameter*         parameter_;
    Font*              font_; // kept for callers; nothing is drawn with it
};

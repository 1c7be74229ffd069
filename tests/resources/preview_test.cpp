// Puts the embedded pictures together as the editor shows them with every
// parameter at its default (knobs at mid-travel, frame 130) and writes the result
// to <build>/preview/panel.png for a person to look at.
#include "blend/pictureblend.h"
#include "framework/graphics/pngfile.h"
#include "panel_layout.h"
#include "stored_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

/// Blends `picture`'s rows [srcY, srcY + h) and columns [0, w) over `panel` at (x, y).
void blendAt(OwnedImage& panel, const OwnedImage& picture, int x, int y, int w, int srcY, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const RGBA s = picture.pixel(i, srcY + j);
            RGBA&      d = panel.pixel(x + i, y + j);
            d = blendPixel(s, d, s.a);
        }
}

int luminance(const RGBA& p) { return (p.r * 299 + p.g * 587 + p.b * 114) / 1000; }

void blendBox(OwnedImage& panel, const OwnedImage& picture, const Box& box)
{
    blendAt(panel, picture, box.minX, box.minY, box.width(), 0, box.height());
}

} // namespace

TEST(PanelPreview, WritesTheBackgroundWithCapsKnobsSwitchesAndHandle)
{
    const Picture background = decodeResource(resourceBackground);
    const Picture caps = decodeResource(resourceKnobCaps);
    const Picture knob = decodeResource(resourceKnobFilmstrip);
    const Picture switchOn = decodeResource(resourceSwitchOn);
    const Picture switchOff = decodeResource(resourceSwitchOff);
    const Picture fbLit = decodeResource(resourceFBLit);
    const Picture ffUnlit = decodeResource(resourceFFUnlit);
    const Picture handle = decodeResource(resourceSliderHandle);
    ASSERT_TRUE(background && caps && knob && switchOn && switchOff && fbLit && ffUnlit && handle);

    OwnedImage panel(panelWidth, panelHeight);
    for (int y = 0; y < panelHeight; ++y)
        for (int x = 0; x < panelWidth; ++x)
            panel.pixel(x, y) = background->pixel(x, y);

    // In the editor's drawing order: caps, knobs, switches, slider handle, indicators.
    blendAt(panel, *caps, 0, 0, panelWidth, 0, panelHeight);
    constexpr int frame = 130; // normalised 0.5: 259 x 0.5 = 129.5, rounded away from zero
    for (const Box& k : knobBoxes)
        blendAt(panel, *knob, k.minX, k.minY, knobSize, frame * knobSize, knobSize);
    // Defaults: automatic gain (ON lit), processing (OFF lit), feedback detection (FB lit).
    blendBox(panel, *switchOn, autoGainSwitchBox);
    blendBox(panel, *switchOff, bypassSwitchBox);
    // Wet/Dry at 100 %: the handle's top row on the slot's top; the slot shows 40 of its 41 columns.
    blendAt(panel, *handle, sliderBox.minX, sliderBox.minY, sliderBox.width(), 0, handle->height());
    blendBox(panel, *fbLit, fbIndicatorBox);
    blendBox(panel, *ffUnlit, ffIndicatorBox);

    // Written opaque, as the window shows it.
    const std::filesystem::path dir = std::filesystem::path(MORVANE_BINARY_DIR) / "preview";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "panel.png").string();
    ASSERT_TRUE(writePngFile(file.c_str(), panel.toRef())) << "cannot write " << file;

    // Each pointer stands on its cap, straight up: light above the centre, the dark cap below.
    for (const Box& k : knobBoxes)
    {
        const RGBA above = panel.pixel(k.minX + 42, k.minY + 42 - 28);
        const RGBA below = panel.pixel(k.minX + 42, k.minY + 42 + 28);
        EXPECT_GE(above.r, 140) << "no pointer on the cap of the knob at " << k.minX << "," << k.minY;
        EXPECT_LT(luminance(below), 55) << "no dark cap under the knob at " << k.minX << "," << k.minY;
    }
}

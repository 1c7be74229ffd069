// Where the editor places its widgets at its fixed size of 1241 x 671, as far as
// the artwork has to line up with them (window pixels, max corner excluded).
#pragma once

#include "framework/math/box.h"

inline constexpr int panelWidth = 1241;
inline constexpr int panelHeight = 671;

inline constexpr int knobSize = 84;
inline constexpr int knobFrames = 260;

/// Knob boxes in knob order: the top row left to right, then the bottom row.
inline constexpr Box knobBoxes[8] = {
    {76, 186, 160, 270},  {240, 186, 324, 270},  {404, 186, 488, 270},  {567, 186, 651, 270},
    {76, 461, 160, 545},  {240, 461, 324, 545},  {404, 461, 488, 545},  {567, 461, 651, 545},
};

/// Value-ring boxes (137 x 99) in knob order; the ring is centred at (min x + 68, min y + 49).
inline constexpr Box ringBoxes[8] = {
    {50, 179, 187, 278},  {214, 179, 351, 278},  {378, 179, 515, 278},  {541, 179, 678, 278},
    {50, 454, 187, 553},  {214, 454, 351, 553},  {378, 454, 515, 553},  {541, 454, 678, 553},
};

/// Read-out boxes in knob order, then the Wet/Dry read-out.
inline constexpr Box readoutBoxes[9] = {
    {73, 289, 167, 324},  {236, 289, 330, 324},  {401, 289, 495, 324},  {565, 289, 659, 324},
    {73, 565, 167, 600},  {236, 565, 330, 600},  {401, 565, 495, 600},  {565, 565, 659, 600},
    {713, 565, 768, 600},
};

inline constexpr Box sliderBox{723, 161, 763, 576};
inline constexpr Box fbIndicatorBox{542, 443, 556, 454};
inline constexpr Box ffIndicatorBox{664, 443, 676, 454};
inline constexpr Box autoGainSwitchBox{834, 159, 966, 210};
inline constexpr Box bypassSwitchBox{1022, 159, 1154, 210};
inline constexpr Box displayBox{829, 233, 1167, 578};
inline constexpr int displayPadding = 17;

/// Where the transfer display puts scale position p (0 to 1), in window pixels.
inline constexpr float displayX(float p)
{
    return float(displayBox.minX + displayPadding) + p * float(displayBox.width() - 2 * displayPadding);
}
inline constexpr float displayY(float p)
{
    return float(displayBox.minY + displayPadding) + (1.0f - p) * float(displayBox.height() - 2 * displayPadding);
}

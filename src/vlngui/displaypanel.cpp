/*
 * Paints the dirty part of its box in one fixed colour, written directly without blending.
 */
#include "vlngui/displaypanel.h"

DisplayPanel::DisplayPanel(UIContext* context) : UIElement(context, flagRaw) {}

void DisplayPanel::setText(const char*) {}

void DisplayPanel::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    for (const Box& r : dirtyRects) {
        // Empty rectangles are skipped.
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        for (int y = r.minY; y < r.maxY; ++y) {
            RGBA* row = rawMap.row(y);
            for (int x = r.minX; x < r.maxX; ++x)
                row[x] = panelColour;
        }
    }
}

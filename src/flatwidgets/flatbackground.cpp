#include "flatwidgets/flatbackground.h"

#include "embeddedpicture.h"
#include "framework/core/memory.h"

#include <algorithm>
#include <cstring>

namespace {

/// `r` intersected with `area`; a zero-sized area or rectangle gives itself unchanged
/// (and thus an empty result).
Box clipTo(const Box& r, const Box& area)
{
    if (area.width() == 0 || area.height() == 0)
        return area;
    if (r.width() == 0 || r.height() == 0)
        return r;
    return r.intersection(area);
}

} // namespace

FlatBackgroundGUIBase::FlatBackgroundGUIBase(SizeConstraints sizeConstraints, std::string_view name)
    : GUIGraphics(sizeConstraints, flagRaw), background_(loadEmbeddedPicture(name))
{
}

FlatBackgroundGUIBase::~FlatBackgroundGUIBase()
{
    closeUI(); // nothing draws with the background any more; it goes next
}

void FlatBackgroundGUIBase::reflow(Box availableSpace)
{
    setPosition(availableSpace);
    const int w = std::min(availableSpace.width(), background_->width());
    const int h = std::min(availableSpace.height(), background_->height());
    sourceArea_      = Box(0, 0, w, h);
    destinationArea_ = Box(0, 0, w, h);
    offsetX_ = 0;
    offsetY_ = 0;
}

void FlatBackgroundGUIBase::onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects)
{
    const ImageRef picture = background_->toRef();
    for (const Box& d : dirtyRects) {
        const Box s = clipTo(d.translate(offsetX_, offsetY_), sourceArea_);
        const Box t = clipTo(d, destinationArea_);
        if (s.width() == 0 || s.height() == 0 || t.width() <= 0 || t.height() <= 0)
            continue;
        // With the areas of reflow, s and t are the same rectangle.
        const int w = std::min(s.width(), t.width());
        const int h = std::min(s.height(), t.height());
        const std::size_t rowBytes = static_cast<std::size_t>(w) * sizeof(RGBA);
        for (int k = 0; k < h; ++k)
            std::memcpy(rawMap.row(t.minY + k) + t.minX, picture.row(s.minY + k) + s.minX, rowBytes);
    }
}

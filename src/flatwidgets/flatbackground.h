// FlatBackgroundGUI: an editor root that paints one embedded picture beneath
// every element, pixel for pixel, at its own coordinates. The picture is
// named by the template argument and decoded once, when the root is made, by
// loadEmbeddedPicture: a name that is not a decodable embedded picture ends the
// program there, so a root always has its picture.
//
//     class MyEditor : public FlatBackgroundGUI<"background.jpg">
//     {
//     public:
//         MyEditor() : FlatBackgroundGUI(1241, 671) {}
//         void reflow(Box b) override { FlatBackgroundGUI::reflow(b); ... lay out the children ... }
//     };
//
// Nothing is painted before the first reflow; afterwards the part of each dirty
// rectangle that lies inside both the window and the picture is copied, all
// four bytes of each pixel unchanged, and window pixels outside the picture are
// left as they are.
//
// Threads: reflow runs on the thread that opens the window, before the window
// exists (GUIGraphics reflows first, then creates it); onDrawRaw runs on the
// window's redraw thread afterwards, so the areas need no synchronisation.
#pragma once

#include "framework/graphics/guigraphics.h"
#include "framework/graphics/image.h"
#include "framework/math/box.h"

#include <cstddef>
#include <span>
#include <string_view>

/// The behaviour of every background root, whatever its picture.
class FlatBackgroundGUIBase : public GUIGraphics
{
public:
    /// Destroys the picture; the GUIGraphics part then closes any open window and
    /// destroys the children. (Derived roots close the window before freeing what
    /// their children draw with.)
    ~FlatBackgroundGUIBase() override;

    /// The box becomes `availableSpace`; the source and destination areas become
    /// (0, 0) to the box size clipped to the picture size, the offset (0, 0). The
    /// children are not reflowed.
    void reflow(Box availableSpace) override;

    /// Copies the background into the dirty rectangles (window pixels).
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    /// The decoded picture, never null.
    const OwnedImage* background() const noexcept { return background_.get(); }
    Box sourceArea() const noexcept { return sourceArea_; }
    Box destinationArea() const noexcept { return destinationArea_; }

protected:
    /// Makes the GUIGraphics part (raw layer only) and decodes the embedded picture `name`
    /// (loadEmbeddedPicture: a picture that does not decode ends the program).
    FlatBackgroundGUIBase(SizeConstraints sizeConstraints, std::string_view name);

private:
    Owned<OwnedImage> background_;
    Box               sourceArea_;
    Box               destinationArea_;
    int               offsetX_ = 0; // window pixel + offset = picture pixel
    int               offsetY_ = 0;
};

/// The name of an embedded resource, usable as a template argument.
template <std::size_t N>
struct ResourceName
{
    char text[N]{};

    constexpr ResourceName(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
    constexpr std::string_view view() const { return std::string_view(text, N - 1); }
};

/// The background root on the embedded picture `name`.
template <ResourceName name>
class FlatBackgroundGUI : public FlatBackgroundGUIBase
{
public:
    explicit FlatBackgroundGUI(SizeConstraints sizeConstraints) : FlatBackgroundGUIBase(sizeConstraints, name.view()) {}
    FlatBackgroundGUI(int width, int height) : FlatBackgroundGUI(makeSizeConstraintsFixed(width, height)) {}
};

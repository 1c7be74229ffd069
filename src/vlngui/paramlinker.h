// ParamLinker: a clickable two-picture toggle beside two float parameters.
// Every press inverts the linked state and redraws the element with the
// picture of the new state: the first picture while linked, the second while
// not. It listens to both parameters but does nothing on their changes.
//
//     auto* link = mallocNew<ParamLinker>(context(), attack, release, linkedPicture,
//                                         unlinkedPicture, true, false);
//
// Parameters and pictures are not owned; the element leaves both parameters'
// listener lists when it is destroyed.
#pragma once

#include "client/params.h"
#include "framework/graphics/element.h"

#include <atomic>
#include <span>

class ParamLinker : public UIElement, public IParameterListener
{
public:
    ParamLinker(UIContext* context, FloatParameter* first, FloatParameter* second, const OwnedImage* firstPicture,
                const OwnedImage* secondPicture, bool linked, bool secondFlag);
    ~ParamLinker() override;

    /// Blends `picture` into the dirty rectangles (the picture blend).
    virtual void drawImage(ImageRef rawMap, std::span<const Box> dirtyRects, const OwnedImage* picture);

    // IParameterListener: a parameter change does not redraw the toggle.
    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

    /// The picture of the current state: the first while linked, the second while not.
    virtual const OwnedImage* getCurrentImage();

    /// Any press: inverts the linked state, marks the element dirty, handled.
    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate) override;

    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    bool isLinked() const noexcept { return linked_.load(); }

private:
    FloatParameter*   first_;
    FloatParameter*   second_;
    const OwnedImage* firstPicture_;
    const OwnedImage* secondPicture_;
    std::atomic<bool> linked_;     // inverted by the editor thread, read by drawing
    bool              secondFlag_; // stored for callers; has no effect
};

// UIImageSwitch: a two-state element bound to a BoolParameter. It shows its on
// picture while the parameter is true and its off picture while it is false,
// blended over what lies beneath. Every press of any button anywhere in the box
// flips the parameter; a press with Alt sets the parameter's default instead.
// Each press is one edit gesture for the host: begin edit, the new value as
// automation, end edit. A double click is two presses and so flips twice.
//
//     auto* bypass = mallocNew<UIImageSwitch>(context, onOffParam, switchOffPicture, switchOnPicture);
//     root->addChild(bypass);
//     bypass->setPosition(Box(1022, 159, 1154, 210));
//
// The switch keeps no state of its own: every draw shows the parameter's value
// at that moment (read without the parameter's lock), and every change of the
// parameter marks the switch dirty. The pictures are not owned and must outlive
// the switch; only the part of the box that the pictures cover is drawn.
#pragma once

#include "client/params.h"
#include "framework/graphics/element.h"
#include "framework/graphics/image.h"

#include <span>

class UIImageSwitch : public UIElement, public IParameterListener
{
public:
    /// Registers the switch as a listener of `param`.
    UIImageSwitch(UIContext* context, BoolParameter* param, OwnedImage* onImage, OwnedImage* offImage);
    /// Leaves the parameter's listeners.
    ~UIImageSwitch() override;

    // ---- mouse (editor thread) ---------------------------------------------------
    /// One edit of the parameter: toggle, or the default with Alt. Always taken.
    bool onMouseClick(int x, int y, int button, bool isDoubleClick, MouseState mstate) override;
    void onMouseMove(int x, int y, int dx, int dy, MouseState mstate) override;
    void onBeginDrag() override;
    void onMouseDrag(int x, int y, int dx, int dy, MouseState mstate) override;
    void onStopDrag() override;
    /// Entering and leaving mark the switch dirty; the picture does not change.
    void onMouseEnter() override;
    void onMouseExit() override;

    // ---- drawing (any drawing thread) ----------------------------------------
    void onDrawRaw(ImageRef rawMap, std::span<const Box> dirtyRects) override;

    // ---- own operations ------------------------------------------------------
    /// The parameter's value, read without its lock.
    virtual bool getState() const;

    /// Marks the switch dirty (any thread).
    void onParameterChanged(Parameter* sender) override;
    void onBeginParameterEdit(Parameter* sender) override;
    void onEndParameterEdit(Parameter* sender) override;

private:
    BoolParameter* param_;
    OwnedImage*    onImage_;
    OwnedImage*    offImage_;
};

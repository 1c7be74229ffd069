// IGraphics: what the client and the VST 2.4 adapter see of an editor.
// The adapter asks the client's createGraphics() at most once, on the first
// editor request, and keeps the result for the life of the instance; opening
// and closing the window only attach and detach it.
#pragma once

class IGraphics
{
public:
    virtual ~IGraphics() = default;

    /// Opens the editor window as a child of the host's native window (on Linux an
    /// X11 Window id carried in the pointer). Returns the editor's own native
    /// window handle, or null when no window could be made.
    virtual void* openUI(void* parentWindow) = 0;

    /// Closes the window if it is open; the editor itself lives on.
    virtual void closeUI() = 0;

    /// The editor's size in pixels.
    virtual void getGUISize(int* widthLogicalPixels, int* heightLogicalPixels) = 0;
};

// The names a window and the editor it shows share for keys and cursor shapes:
// a window backend reports keys as Key values and shows the MouseCursor the
// editor asks for; elements receive the same keys and ask for the same cursors.
#pragma once

/// Cursor shapes an element can ask for.
enum class MouseCursor : int
{
    pointer    = 0, ///< the ordinary arrow
    linkSelect = 1, ///< a pointing hand, over something that opens a link
    openHand   = 2, ///< an open hand, over something that can be dragged
    crosshair  = 3, ///< a crosshair
};

/// How many cursor shapes there are: their values run from 0 up to this.
inline constexpr int mouseCursorCount = static_cast<int>(MouseCursor::crosshair) + 1;

/// Keys that reach onKeyDown and onKeyUp.
enum class Key : int
{
    unsupported = 0,
    space, upArrow, downArrow, leftArrow, rightArrow, enter, backspace, escape,
    digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
};

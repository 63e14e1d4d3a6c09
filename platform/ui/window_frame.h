#pragma once
// The frame a window manager puts around a top-level window (its caption and
// borders): what the frame adds to the window's inner rectangle on each
// side. A desktop's manager frames a window some time after it is shown;
// until then the window has none. Internal to the layer and its test driver.

class QWidget;

struct TFrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// The frame around a top-level widget now (none for a child widget).
TFrameMargins WindowFrameOf(const QWidget& window);

// Offscreen, Qt frames every window from its creation on, so a size that a
// program gives a window before the desktop framed it is never taken for an
// outer size there. Tests that look at windows as a desktop shows them
// frame them as its manager does instead.
namespace FrameTesting {
// From now on a top-level window has no frame until the manager frames it
// (FrameShownWindows), then `frame`.
void UseLateFrames(TFrameMargins frame);
// Back to Qt's own frames.
void UseQtFrames();
bool UsingLateFrames();
// The manager frames every shown top-level window that has no frame yet,
// and tells the window so, as it does when it takes the window in.
void FrameShownWindows();
}  // namespace FrameTesting

#pragma once
// Width tests for choosing a layout.

class QWidget;

// The sign-in frame and the splash call a window wide from this width on (900 itself is wide).
inline constexpr int kAnchoEscritorio = 900;

// True when the window that shows `widget` is at least 900 logical pixels wide.
bool esEscritorio(const QWidget *widget);

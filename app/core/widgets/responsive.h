#pragma once
// Width tests for choosing a layout.

class QWidget;

// The sign-in frame and the splash call a window wide from this width on (900 itself is wide).
inline constexpr int kAnchoEscritorio = 900;

// True when the window that shows `widget` is at least 900 logical pixels wide.
bool esEscritorio(const QWidget *widget);

// The section frame, the home and its top bar call a window wide only above this width (900 itself
// is narrow).
inline constexpr int kAnchoSecciones = 900;

// True when the window that shows `widget` is more than 900 logical pixels wide.
bool esAncho(const QWidget *widget);

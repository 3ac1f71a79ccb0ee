#pragma once
// The one width at which a window turns wide, and the two tests that place 900 itself: the sign-in
// frame and the splash count a window of exactly 900 as wide, the section frame, the home and its
// top bar as narrow. So at exactly 900 the sign-in screens are wide and the section screens narrow.

class QWidget;

inline constexpr int kAnchoVentanaAmplia = 900;
// Below this height a page folds its headers into their compact form (an 800 x 600 window).
inline constexpr int kAltoVentanaBaja = 700;

// The width of the window that shows `widget`; 0 without a widget.
int anchoDeVentana(const QWidget *widget);
// The height of the window that shows `widget`; 0 without a widget.
int altoDeVentana(const QWidget *widget);

// Sign-in frame and splash: the window is at least 900 logical pixels wide.
inline bool esEscritorio(const QWidget *widget)
{
    return anchoDeVentana(widget) >= kAnchoVentanaAmplia;
}

// Section frame, home and top bar: the window is more than 900 logical pixels wide.
inline bool esAncho(const QWidget *widget)
{
    return anchoDeVentana(widget) > kAnchoVentanaAmplia;
}

// A short window (less than 700 high): headers take their compact form so that the content keeps
// most of the height.
inline bool esBaja(const QWidget *widget)
{
    const int alto = altoDeVentana(widget);
    return alto > 0 && alto < kAltoVentanaBaja;
}

#pragma once
// Every colour the application draws with, as ARGB values. Use QColor::fromRgba(AppColors::purple)
// where a QColor is needed. Widgets that paint themselves take their colours from here; styled
// widgets get theirs from the theme's style sheets (app_theme.h), which are filled from here too.

#include <QRgb>

namespace AppColors {

// The brand.
// Primary actions and focus.
inline constexpr QRgb purple = 0xFF6B4E9B;
// Text and snack bars.
inline constexpr QRgb darkPurple = 0xFF2F2448;
// Deep background: splash, sign-in side, update and contract screens.
inline constexpr QRgb deep = 0xFF1E1830;
// Text on dark.
inline constexpr QRgb lavender = 0xFFE4DCF2;
// Accent, progress on dark.
inline constexpr QRgb coral = 0xFFE8896B;
// Light borders and dividers.
inline constexpr QRgb border = 0xFFE2DCEC;
// Muted text.
inline constexpr QRgb muted = 0xFF5E5675;
// Light page background.
inline constexpr QRgb page = 0xFFF6F4FA;
inline constexpr QRgb white = 0xFFFFFFFF;

// Tones: what a mark means, on light pages.
inline constexpr QRgb success = 0xFF1E9E6F;
inline constexpr QRgb warning = 0xFFE8A23C;
inline constexpr QRgb error = 0xFFE0505F;
// A document still open (a delivery note in force): a softer green, shown in the success tone.
inline constexpr QRgb openGreen = 0xFF3D9E7A;
// Sales figures and their chart.
inline constexpr QRgb teal = 0xFF1FA6A6;
// A charge cancelled (grey blue) or given back (muted red).
inline constexpr QRgb cancelled = 0xFF6C7A94;
inline constexpr QRgb refunded = 0xFFCC5B5B;
// A count that asks for attention without an alert (the bell's badge).
inline constexpr QRgb attention = 0xFFF08A24;
// A state that is open and waits on someone else (a quote sent or seen).
inline constexpr QRgb info = 0xFF5C7CE0;
// The same tones on the deep background, light enough to read there (errorOnDark: also the error
// texts and borders of dark forms).
inline constexpr QRgb successOnDark = 0xFF4CAF50;
inline constexpr QRgb warningOnDark = 0xFFF2C078;
inline constexpr QRgb errorOnDark = 0xFFFFB4AB;
// Error text on light pages (darker than the tone, to be read at small sizes).
inline constexpr QRgb errorText = 0xFFB3261E;

// Quiet surfaces.
// A card being pressed.
inline constexpr QRgb pressedCard = 0xFFFAF8FD;
// An elevated (plain) button and its hover.
inline constexpr QRgb elevated = 0xFFF3EFF8;
inline constexpr QRgb elevatedHover = 0xFFECE6F4;
// A state with nothing to report (the sync dot at rest).
inline constexpr QRgb neutral = 0xFF9A93AB;
// The shade under floating things.
inline constexpr QRgb shadow = 0x6E000000;

} // namespace AppColors

#pragma once
// The brand colours, as opaque ARGB values. Use QColor::fromRgba(AppColors::purple) where a QColor is
// needed.

#include <QRgb>

namespace AppColors {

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
// Error texts and borders of forms on the deep background.
inline constexpr QRgb errorOnDark = 0xFFFFB4AB;

} // namespace AppColors

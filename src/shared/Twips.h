#pragma once

#include <QtGlobal>

// Window sizes and positions are stored in twips so that stored
// placements and layout values keep their meaning: 15 twips to one
// logical pixel.
namespace twips {

constexpr int perPixel = 15;

constexpr int fromPixels(int pixels) { return pixels * perPixel; }

inline int toPixels(int value) { return qRound(double(value) / perPixel); }

} // namespace twips

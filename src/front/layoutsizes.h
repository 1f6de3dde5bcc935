#pragma once
// The sizes of the main window's layouts, in the layout's own pixels (96 DPI).

namespace front {

// The narrow layout's client area, below the menu bar. It is the taller of
// the two layouts, the one that a screen must hold.
constexpr int NarrowClientWidth = 520;
constexpr int NarrowClientHeight = 798;

} // namespace front

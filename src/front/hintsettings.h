#pragma once
// Application-wide hint (tooltip) behaviour: how soon hints appear, how long
// they stay and their colour. Applies to every window of the program.

#include "foundation/qocommon.h"

constexpr int HintPauseMs = 200;
constexpr int HintHidePauseMs = 3210;

// Installs the delays (idempotent) and sets the hint colour.
void ApplyHintSettings(TColor hintColor);

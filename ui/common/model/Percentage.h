#pragma once

#include <string>

namespace tembrel {

// A mixer level as text: value × 100 in 32-bit float, truncated toward zero,
// then "%". A value whose percentage is not finite or does not fit a 64-bit
// integer (only a hand-edited preference can hold one) shows "—".
std::string percentageText(float value);

}  // namespace tembrel

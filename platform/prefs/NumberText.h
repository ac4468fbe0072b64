#pragma once

#include <string>

namespace tembrel {

// The shortest decimal text that reads back as exactly the same value
// ("0.3" for 0.3f, not 0.30000001192092896; "1" for 1.0f). Non-finite values
// give "nan", "inf" or "-inf".
std::string shortestText(float value);
std::string shortestText(double value);

// The double that a float's shortest text names (0.3f -> 0.3), so that a
// double-based writer prints the float's short form. Converting that double
// back to float gives the float again; for the few floats where it would not
// (double rounding: ±7.038531e-26), and for non-finite values, the float's
// exact value is returned instead.
double shortestDouble(float value);

}  // namespace tembrel

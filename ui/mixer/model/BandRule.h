#pragma once

#include <string>

#include "engine/settings/AppAudioPref.h"

namespace tembrel {

enum class EQBand { bass, treble, voice };

// A band slider's value onto the 0.5 dB grid: closer to 0 than 0.6 dB is 0,
// anything else rounds to the nearest half (halves away from zero).
float snapBand(float v);
// "0" for exactly 0, else the value with its sign and one decimal ("+0.5", "-3.0").
std::string bandValueText(float v);
// The three bands with one of them replaced.
AppEQ withBand(AppEQ eq, EQBand band, float value);
float bandValue(const AppEQ& eq, EQBand band);

}  // namespace tembrel

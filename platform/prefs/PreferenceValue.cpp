/*
 * Implements the float constructor, storing shortestDouble's result, and dataFromText, which
 * copies a text's bytes into data.
 */
#include "platform/prefs/PreferenceValue.h"

#include "platform/prefs/NumberText.h"

namespace tembrel {

PreferenceValue::PreferenceValue(float value) : storage_(shortestDouble(value)) {}

PreferenceValue PreferenceValue::dataFromText(std::string_view text) {
    return PreferenceValue(PreferenceData(text.begin(), text.end()));
}

}  // namespace tembrel

#pragma once

#include <string>

namespace tembrel {

// What the user answered a themed prompt: save with the text exactly as
// typed (untrimmed, possibly empty), reset, or cancel.
struct ThemedPromptResult {
    enum class Kind { save, reset, cancel };
    Kind kind = Kind::cancel;
    std::string text;  // only for save

    static ThemedPromptResult save(std::string t) { return {Kind::save, std::move(t)}; }
    static ThemedPromptResult reset() { return {Kind::reset, {}}; }
    static ThemedPromptResult cancel() { return {Kind::cancel, {}}; }

    bool operator==(const ThemedPromptResult&) const = default;
};

}  // namespace tembrel

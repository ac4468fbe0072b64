#pragma once

#include <string>
#include <string_view>

namespace tembrel {

// JSON text made fit for a strict parser where one bad value would otherwise
// cost the whole document: inside strings, bytes that are not UTF-8 become
// U+FFFD (as text from outside does everywhere) and a \u escape of a lone
// surrogate becomes \ufffd; a number beyond the double range (1e999, a
// 400-digit integer) becomes null, which readers drop or take as missing.
// Anything else, valid or not, is left for the parser to judge.
struct JsonTextRepair {
    std::string text;
    bool changed = false;
};

JsonTextRepair repairJsonText(std::string_view text);

}  // namespace tembrel

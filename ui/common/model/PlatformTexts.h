#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tembrel {

// The one table of texts that name the other desktop and the words that stand
// for them here. Every view passes such texts through platformText(), so the
// program speaks of one desktop everywhere.
const std::vector<std::pair<std::string_view, std::string_view>>& platformCounterparts();

// The text with every entry of the table replaced, first entries first.
std::string platformText(std::string_view designed);

}  // namespace tembrel

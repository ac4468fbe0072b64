#pragma once

#include <string>

namespace tembrel {

// The donation page (donation banner, settings support links); empty unless
// the build names one.
const std::string& donationPageURL();
// The page listing the maker's other applications (settings support links).
const std::string& otherAppsPageURL();

}  // namespace tembrel

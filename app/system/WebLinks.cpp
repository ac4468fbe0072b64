#include "app/system/WebLinks.h"

namespace tembrel {

// Built once on first use and kept until the process ends.
const std::string& donationPageURL() {
    static const std::string* const url = new std::string("https://example.org/tembrel/donate");
    return *url;
}

const std::string& otherAppsPageURL() {
    static const std::string* const url = new std::string("https://example.org/tembrel/apps");
    return *url;
}

}  // namespace tembrel

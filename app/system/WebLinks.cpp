#include "app/system/WebLinks.h"

// The addresses come from the build (empty unless it names them); a view
// offers no button for an empty one.
#ifndef TEMBREL_DONATION_URL
#define TEMBREL_DONATION_URL ""
#endif
#ifndef TEMBREL_OTHER_APPS_URL
#define TEMBREL_OTHER_APPS_URL ""
#endif

namespace tembrel {

// Built once on first use and kept until the process ends.
const std::string& donationPageURL() {
    static const std::string* const url = new std::string(TEMBREL_DONATION_URL);
    return *url;
}

const std::string& otherAppsPageURL() {
    static const std::string* const url = new std::string(TEMBREL_OTHER_APPS_URL);
    return *url;
}

}  // namespace tembrel

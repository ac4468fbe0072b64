// Feeds arbitrary bytes to the preferences file reader. Beyond not crashing,
// whatever it reads must write out and read back as the very same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/prefs/PreferencesDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tembrel::PreferencesDocumentReading reading = tembrel::readPreferencesDocument(bytes);
    if (!reading.readable) return 0;

    const auto written = tembrel::writePreferencesDocument(reading.values);
    if (!written) std::abort();
    const tembrel::PreferencesDocumentReading again = tembrel::readPreferencesDocument(*written);
    if (!again.readable || !again.droppedKeys.empty() || again.repaired || again.values != reading.values)
        std::abort();
    return 0;
}

// Feeds arbitrary bytes to the desktop entry reader and to the Exec command
// line expansion. Every text that comes out must be valid UTF-8, an accepted
// command line starts with a program, and a program name is a bare file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/Strings.h"
#include "platform/workspace/linux/DesktopEntry.h"
#include "platform/workspace/linux/ExecCommandLine.h"

namespace {

using namespace tembrel;

void checkUtf8(const std::string& text) {
    if (makeValidUtf8(text) != text) std::abort();
}

void checkCommand(std::string_view exec, const ExecCommandLine::Fields& fields) {
    if (auto argv = ExecCommandLine::arguments(exec, fields))
        if (argv->empty() || argv->front().empty()) std::abort();
    if (auto name = ExecCommandLine::programName(exec))
        if (name->empty() || name->find('/') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const DesktopLocale locale("de_AT.UTF-8@euro");
    if (auto entry = DesktopEntry::parse(bytes, locale)) {
        checkUtf8(entry->name);
        for (const auto* value : {&entry->icon, &entry->exec, &entry->tryExec, &entry->startupWMClass, &entry->flatpakId})
            if (*value) checkUtf8(**value);
        if (entry->exec) checkCommand(*entry->exec, {entry->name, entry->icon, "/usr/share/applications/x.desktop"});
    }
    checkCommand(bytes, {"Name", "icon", "/x.desktop"});
    return 0;
}

/*
 * Finds the responsibility function by name among the loaded images and wraps it; an empty result
 * means it is absent.
 */
#include "platform/workspace/Responsibility.h"

#include <dlfcn.h>

namespace tembrel {

ResponsibilityFunction lookUpResponsibilityFunction() {
    using Raw = std::int32_t (*)(std::int32_t);
    void* symbol = dlsym(RTLD_DEFAULT, "responsibility_get_pid_responsible_for_pid");
    if (!symbol) return {};
    auto fn = reinterpret_cast<Raw>(symbol);
    return [fn](std::int32_t pid) { return fn(pid); };
}

}  // namespace tembrel

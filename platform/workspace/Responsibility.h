#pragma once

#include <cstdint>
#include <functional>

namespace tembrel {

// Maps a helper process to the process responsible for it. Looked up by name
// among the loaded images; the desktop this runs on normally has none, so an
// empty function means "no responsible application". Tests inject their own.
using ResponsibilityFunction = std::function<std::int32_t(std::int32_t)>;

ResponsibilityFunction lookUpResponsibilityFunction();

}  // namespace tembrel

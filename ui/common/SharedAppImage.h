#pragma once

#include <QIcon>
#include <string_view>

namespace tembrel {

// The program's named artwork, one icon per name for the life of the process.
// An SVG icon caches its rendered pixmaps under its own identity, so an icon
// made afresh for every paint or every new view leaves a new set of cached
// pixmaps each time; one shared icon per name keeps them to one set per size.
// A null icon when there is no such image. Main thread only.
const QIcon& sharedAppImage(std::string_view imageName);

}  // namespace tembrel

#include "ui/common/SharedAppImage.h"

#include <map>
#include <string>

#include "app/appearance/AppImages.h"

namespace tembrel {

const QIcon& sharedAppImage(std::string_view imageName) {
    // A handful of names: kept for good, as the images they stand for are.
    static std::map<std::string, QIcon, std::less<>> images;
    auto found = images.find(imageName);
    if (found == images.end()) found = images.emplace(std::string(imageName), appImage(imageName)).first;
    return found->second;
}

}  // namespace tembrel

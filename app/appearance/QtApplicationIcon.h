#pragma once

#include "app/appearance/ApplicationIcon.h"

namespace tembrel {

// The window icon of every window (QGuiApplication::setWindowIcon), set from
// the program's own images (AppImages.h).
class QtApplicationIcon final : public ApplicationIcon {
public:
    bool hasImage(const std::string& imageName) const override;
    void setIcon(const std::string& imageName) override;
};

}  // namespace tembrel

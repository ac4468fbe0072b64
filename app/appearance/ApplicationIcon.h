#pragma once

#include <string>

namespace tembrel {

// Where the application's own icon is shown (the window icon on Linux) and
// the images it can be set from.
class ApplicationIcon {
public:
    virtual ~ApplicationIcon() = default;
    // Whether the program carries an image of that name.
    virtual bool hasImage(const std::string& imageName) const = 0;
    // Shows the named image as the application icon; the name has been checked.
    virtual void setIcon(const std::string& imageName) = 0;
};

}  // namespace tembrel

#pragma once

namespace tembrel {

// A running update checker: what the main menu and the settings panel use.
class UpdaterController {
public:
    virtual ~UpdaterController() = default;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void checkForUpdates() = 0;
};

}  // namespace tembrel

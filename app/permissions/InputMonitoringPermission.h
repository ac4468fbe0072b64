#pragma once

#include <memory>

#include "platform/core/Published.h"
#include "platform/core/RunLoop.h"
#include "platform/input/ListenEventAccess.h"

namespace tembrel {

// Whether global key events can be observed. Only shown: nothing waits for
// it. Main thread only.
class InputMonitoringPermission {
public:
    // unavailable: this session cannot observe key events at all (no X11),
    // so asking is of no use.
    enum class Status { granted, denied, unavailable };

    // How long after a request the state is read again.
    static constexpr Duration recheckDelay = milliseconds(500);

    // Reads the state at once; without a source it stays denied.
    explicit InputMonitoringPermission(std::shared_ptr<ListenEventAccess> access,
                                       RunLoop& mainQueue = RunLoop::main());

    const Published<Status>& status() const { return shared_->status; }

    // Sets the status from the preflight.
    void refresh();
    // Asks for access, then reads the state again once recheckDelay has
    // passed, unless this object is gone by then. A grant that comes later
    // shows only at the next refresh.
    void request();

private:
    struct Shared {
        std::shared_ptr<ListenEventAccess> access;
        Published<Status> status{Status::denied};
        void refresh();
    };

    RunLoop& mainQueue_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tembrel

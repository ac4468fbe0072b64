/*
 * Publishes whether key events can be observed, rereading the access source on refresh and once
 * more a fixed delay after each request, through a shared block the delayed check holds only
 * weakly.
 */
#include "app/permissions/InputMonitoringPermission.h"

namespace tembrel {

InputMonitoringPermission::InputMonitoringPermission(std::shared_ptr<ListenEventAccess> access, RunLoop& mainQueue)
    : mainQueue_(mainQueue), shared_(std::make_shared<Shared>()) {
    shared_->access = std::move(access);
    shared_->refresh();
}

void InputMonitoringPermission::Shared::refresh() {
    // A null source falls through to denied, never to unavailable.
    if (access && access->preflight()) status = Status::granted;
    else if (access && !access->availableInSession()) status = Status::unavailable;
    else status = Status::denied;
}

void InputMonitoringPermission::refresh() { shared_->refresh(); }

void InputMonitoringPermission::request() {
    if (shared_->access) shared_->access->request();
    std::weak_ptr<Shared> weak = shared_;
    mainQueue_.asyncAfter(recheckDelay, [weak] {
        if (auto shared = weak.lock()) shared->refresh();
    });
}

}  // namespace tembrel

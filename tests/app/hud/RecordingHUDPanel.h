#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/hud/VolumeHUD.h"

namespace tembrel::test {

// A panel that notes what the HUD asks of it, with the virtual time of each call.
struct RecordingHUDPanel final : VolumeHUDPanel {
    struct Call {
        std::string what;  // "present", "fadeOut", "orderOut"
        double at = 0;
    };
    RunLoop& loop;
    std::vector<Call>& calls;
    std::vector<VolumeHUDView>& presented;

    RecordingHUDPanel(RunLoop& l, std::vector<Call>& c, std::vector<VolumeHUDView>& p)
        : loop(l), calls(c), presented(p) {}
    void present(const VolumeHUDView& view) override {
        calls.push_back({"present", toSeconds(loop.now())});
        presented.push_back(view);
    }
    void fadeOut(Duration) override { calls.push_back({"fadeOut", toSeconds(loop.now())}); }
    void orderOut() override { calls.push_back({"orderOut", toSeconds(loop.now())}); }
};

// The HUD on a recording panel, counting how many panels it made.
struct RecordedHUD {
    std::vector<RecordingHUDPanel::Call> calls;
    std::vector<VolumeHUDView> presented;
    int panelsMade = 0;
    std::shared_ptr<VolumeHUD> hud;

    explicit RecordedHUD(RunLoop& loop) {
        hud = VolumeHUD::create(loop, [this, &loop] {
            ++panelsMade;
            return std::make_unique<RecordingHUDPanel>(loop, calls, presented);
        });
    }
    const VolumeHUDView& last() const { return presented.back(); }
};

}  // namespace tembrel::test

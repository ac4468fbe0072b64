#pragma once

#include <memory>
#include <string>

#include "platform/input/MediaKeyEventSource.h"

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace tembrel {

// The volume and mute keys on X11, observed through XInput2 raw key events on
// a connection of our own: raw events reach every client that asks, also
// while another client has grabbed the key, and nothing is consumed. Presses
// of XF86AudioRaiseVolume, XF86AudioLowerVolume and XF86AudioMute become
// auxiliary key events (down 0x0A, up 0x0B, bit 0 for auto-repeat). Without
// an X display (or without XInput2) starting does nothing and says so once.
// Main thread only; needs a Qt event loop to deliver.
class X11MediaKeyEventSource final : public MediaKeyEventSource {
public:
    // An empty name opens the display named by $DISPLAY.
    explicit X11MediaKeyEventSource(std::string displayName = {});
    ~X11MediaKeyEventSource() override;
    X11MediaKeyEventSource(const X11MediaKeyEventSource&) = delete;
    X11MediaKeyEventSource& operator=(const X11MediaKeyEventSource&) = delete;

    bool start(Handler handler) override;
    void stop() override;

private:
    bool unavailable(const std::string& reason);
    void readEvents();

    std::string displayName_;
    Display* display_ = nullptr;
    int xinputOpcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    Handler handler_;
    bool logged_ = false;
};

}  // namespace tembrel

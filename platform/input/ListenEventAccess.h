#pragma once

namespace tembrel {

// Whether the program can observe global key events (the hot keys and the
// media keys). Main thread only.
class ListenEventAccess {
public:
    virtual ~ListenEventAccess() = default;

    // Whether key events can be observed now, without asking anything.
    virtual bool preflight() const = 0;
    // Asks for access where the desktop has something to ask; the answer is
    // read with a later preflight.
    virtual void request() = 0;
    // Whether this session can observe key events at all. Where it cannot
    // (no X11 session), nothing can grant it and there is nothing to ask.
    virtual bool availableInSession() const { return true; }
};

}  // namespace tembrel

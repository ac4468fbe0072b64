#pragma once

#include <unistd.h>

#include <stdexcept>

namespace tembrel::test {

// For its life, a process running as root acts as the user "nobody" (65534)
// through its effective ids only, so it can come back: for tests of what an
// ordinary user's run does, on a machine where the tests run as root. Does
// nothing for an ordinary user. Folders the test made before must be open to
// that user.
class ActingAsOrdinaryUser {
public:
    ActingAsOrdinaryUser() {
        if (::geteuid() != 0) return;
        if (::setegid(65534) != 0 || ::seteuid(65534) != 0) throw std::runtime_error("could not act as nobody");
        active_ = true;
    }
    ~ActingAsOrdinaryUser() {
        if (!active_) return;
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::terminate();
    }
    ActingAsOrdinaryUser(const ActingAsOrdinaryUser&) = delete;
    ActingAsOrdinaryUser& operator=(const ActingAsOrdinaryUser&) = delete;

private:
    bool active_ = false;
};

}  // namespace tembrel::test

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/appearance/ApplicationIcon.h"
#include "platform/input/ListenEventAccess.h"
#include "platform/system/LoginItemService.h"

namespace tembrel::test {

// Remembers every icon the theme set.
class RecordingIcon final : public ApplicationIcon {
public:
    bool hasImage(const std::string&) const override { return true; }
    void setIcon(const std::string& name) override { set.push_back(name); }
    std::vector<std::string> set;
};

// A login-item service that records registrations; the test may change its state
// behind the program's back.
class RecordingLoginItems final : public LoginItemService {
public:
    LoginItemStatus current = LoginItemStatus::notRegistered;
    std::vector<std::string> calls;
    LoginItemStatus status() const override { return current; }
    std::optional<std::string> registerApp() override {
        calls.push_back("register");
        current = LoginItemStatus::enabled;
        return std::nullopt;
    }
    std::optional<std::string> unregisterApp() override {
        calls.push_back("unregister");
        current = LoginItemStatus::notRegistered;
        return std::nullopt;
    }
};

// Input monitoring as the test sets it, with the requests counted.
class ScriptedListenEvents final : public ListenEventAccess {
public:
    bool observable = false;
    bool inSession = true;
    int requests = 0;
    bool preflight() const override { return observable; }
    void request() override { ++requests; }
    bool availableInSession() const override { return inSession; }
};

}  // namespace tembrel::test

#pragma once

#include "platform/input/ListenEventAccess.h"

namespace tembrel::test {

// Input Monitoring as a user who granted it has it.
class GrantedListening final : public ListenEventAccess {
public:
    bool preflight() const override { return true; }
    void request() override {}
};

}  // namespace tembrel::test

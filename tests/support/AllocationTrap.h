#pragma once

#include <cstddef>

namespace tembrel::test {

// Counts heap allocations made by the current thread while armed. The test
// binaries replace the global operator new to feed it.
class AllocationTrap {
public:
    AllocationTrap();
    ~AllocationTrap();
    AllocationTrap(const AllocationTrap&) = delete;
    AllocationTrap& operator=(const AllocationTrap&) = delete;

    std::size_t count() const;

private:
    std::size_t start_;
    bool wasArmed_;
};

}  // namespace tembrel::test

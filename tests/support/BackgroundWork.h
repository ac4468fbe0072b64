#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace tembrel::test {

// Work on a thread of its own while the test thread runs the engine's loop. An
// exception it throws (a daemon that is slow to come back, say) is kept for the
// test to report as a failure: thrown out of a thread it would end the process.
class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void()> work)
        : thread_([this, work = std::move(work)] {
              try {
                  work();
              } catch (const std::exception& e) {
                  problem_ = e.what();
              } catch (...) {
                  problem_ = "an unknown exception";
              }
              done_ = true;
          }) {}
    ~BackgroundWork() { finish(); }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Whether the work has ended, well or not.
    bool done() const { return done_; }
    // Waits for the work to end; what it threw, empty when nothing.
    std::string finish() {
        if (thread_.joinable()) thread_.join();
        return problem_;
    }

private:
    std::atomic<bool> done_ = false;
    std::string problem_;
    std::thread thread_;
};

}  // namespace tembrel::test

#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace tembrel::test {

// Another program writing a document slowly, in place: from construction the
// file holds the first half of `whole`, written again every 10 ms (so that
// every look at it finds it changing), until finish() writes the rest.
class SlowWriter {
public:
    SlowWriter(std::filesystem::path file, std::string whole)
        : file_(std::move(file)), whole_(std::move(whole)), half_(whole_.substr(0, whole_.size() / 2)) {
        write(half_, /*truncate=*/true);
        thread_ = std::thread([this] {
            while (!finishing_) {
                write(half_, /*truncate=*/false);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~SlowWriter() { finish(); }
    SlowWriter(const SlowWriter&) = delete;
    SlowWriter& operator=(const SlowWriter&) = delete;

    // The document is whole once this returns.
    void finish() {
        if (!thread_.joinable()) return;
        finishing_ = true;
        thread_.join();
        write(whole_, /*truncate=*/false);
    }

private:
    void write(const std::string& bytes, bool truncate) {
        // Created again if it was set aside meanwhile.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        if (truncate) (void)::ftruncate(fd, 0);
        (void)::pwrite(fd, bytes.data(), bytes.size(), 0);
        ::close(fd);
    }

    std::filesystem::path file_;
    std::string whole_;
    std::string half_;
    std::atomic<bool> finishing_ = false;
    std::thread thread_;
};

}  // namespace tembrel::test

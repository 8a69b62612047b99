#pragma once

// A print service that takes every connection and never answers: a
// loopback port whose listener accepts and then stays silent. It closes
// everything when it is destroyed, or once its lifetime has passed, so that
// a program that waits on it for ever still ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class SilentPrintService {
public:
    explicit SilentPrintService(std::chrono::milliseconds lifetime = std::chrono::seconds(20)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), size);
        listen(fd_, 64);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, lifetime] { run(lifetime); });
    }
    ~SilentPrintService() {
        stop_ = true;
        thread_.join();
    }
    SilentPrintService(const SilentPrintService&) = delete;
    SilentPrintService& operator=(const SilentPrintService&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int connections() const { return accepted_; }

private:
    void run(std::chrono::milliseconds lifetime) {
        const auto end = std::chrono::steady_clock::now() + lifetime;
        std::vector<int> open;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) == 1) {
                const int c = accept(fd_, nullptr, nullptr);
                if (c >= 0) {
                    open.push_back(c);
                    ++accepted_;
                }
            }
        }
        for (int c : open) close(c);
        close(fd_);
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

// Points the print service library at `address` until destroyed, then back
// at what it was.
class PrintServiceAt {
public:
    explicit PrintServiceAt(const std::string& address) {
        if (const char* v = std::getenv("CUPS_SERVER")) old_ = v;
        setenv("CUPS_SERVER", address.c_str(), 1);
    }
    ~PrintServiceAt() {
        if (old_)
            setenv("CUPS_SERVER", old_->c_str(), 1);
        else
            unsetenv("CUPS_SERVER");
    }
    PrintServiceAt(const PrintServiceAt&) = delete;
    PrintServiceAt& operator=(const PrintServiceAt&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace test_support

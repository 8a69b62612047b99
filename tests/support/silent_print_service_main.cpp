// A print service that takes every connection and never answers, for the
// scripts: prints its address ("127.0.0.1:PORT") on one line and stays for
// argv[1] seconds (default 60), or until it is stopped.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/silent_print_service.h"

namespace {
volatile std::sig_atomic_t stopped = 0;
}

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    std::signal(SIGTERM, [](int) { stopped = 1; });
    test_support::SilentPrintService service{std::chrono::seconds(seconds)};
    std::printf("%s\n", service.address().c_str());
    std::fflush(stdout);
    for (int i = 0; i < seconds * 10 && !stopped; ++i) usleep(100000);
    return 0;
}

#include "platform/stopsignal.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace krv::platform {

namespace {

// Process state by nature: only a handler can set it. Atomic, as krv's
// threads read it while the handler may run on any of them; a lock-free
// atomic is safe to use in a handler.
std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

void note(int sig) {
  int none = 0;
  noted.compare_exchange_strong(none, sig);
}

}  // namespace

void catchStopSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction sa {};
    sa.sa_handler = note;
    sigemptyset(&sa.sa_mask);
    // No restart: a wait for a key ends (platform/keys.cpp); every other
    // read and write of the programs goes on after an interruption.
    sa.sa_flags = 0;
    sigaction(sig, &sa, nullptr);
  }
}

int stopSignal() {
  return noted.load();
}

int runExitStatus() {
  int sig = noted.load();
  return sig == 0 ? 0 : 128 + sig;
}

}  // namespace krv::platform

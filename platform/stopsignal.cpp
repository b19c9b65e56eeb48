#include "platform/stopsignal.h"

#include <signal.h>

#include <initializer_list>

namespace krv::platform {

namespace {

// Process state by nature: only a handler can set it.
volatile sig_atomic_t noted = 0;

void note(int sig) {
  if (noted == 0) noted = sig;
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
  return noted;
}

int runExitStatus() {
  return noted == 0 ? 0 : 128 + noted;
}

}  // namespace krv::platform

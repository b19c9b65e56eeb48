// The signals that ask a run to stop (Ctrl-C, termination, a hang-up): the
// translators note them and end the run at the next record as answer 2 of
// the halt prompt does, every file closed in order and the member library
// left consistent, instead of dying between two writes.
#pragma once

namespace krv::platform {

// Notes SIGINT, SIGTERM and SIGHUP from now on instead of dying of them.
void catchStopSignals();
// The signal noted so far, 0 none.
int stopSignal();
// What the program returns: 0, or 128 plus the signal that stopped it, as a
// shell expects of an interrupted program.
int runExitStatus();

}  // namespace krv::platform

// The ANSI device status request: a terminal that understands ANSI control
// sequences answers ESC [ 6 n with a cursor position report on its input.
#pragma once

#include <functional>

namespace krv::platform {

constexpr const char* kStatusRequest = "\x1b[6n";
constexpr int kStatusAnswerWaitMs = 500;  // a terminal across a slow link still answers in time

// Sends the request through `sendRequest` and tells whether anything came
// back on standard input within `waitMs`; the answer is read up to its final
// "R" so that it does not reach a later reader. Without a terminal on both
// standard input and standard output nobody can answer: the request is still
// sent and the result is false at once.
bool terminalAnswersStatusRequest(const std::function<void()>& sendRequest,
                                  int waitMs = kStatusAnswerWaitMs);

}  // namespace krv::platform

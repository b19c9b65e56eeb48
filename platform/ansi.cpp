#include "platform/ansi.h"

#include <unistd.h>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace krv::platform {

bool terminalAnswersStatusRequest(const std::function<void()>& sendRequest, int waitMs) {
  if (!isTerminal(STDIN_FILENO) || !isTerminal(STDOUT_FILENO)) {
    sendRequest();
    return false;
  }
  // Raw mode first: the answer must neither be echoed nor wait for a line end.
  Keyboard keyboard;
  sendRequest();
  std::optional<unsigned char> b = keyboard.readByte(waitMs);
  if (!b) return false;
  // The answer is ESC [ row ; col R; bounded, so a stray key cannot hold us.
  for (int i = 0; i < 16 && *b != 'R'; ++i) {
    b = keyboard.readByte(KeyDecoder::kSequenceWaitMs);
    if (!b) break;
  }
  return true;
}

}  // namespace krv::platform

// krvlogic: phase two of the translation, RPGPGM.DAT to OUTPUT.DAT.
#include "logic/logicpass.h"

int main() {
  return krv::runLogic();
}

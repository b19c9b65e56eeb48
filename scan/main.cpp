// krvscan: phase one of the translation, SOURCE.DAT to RPGPGM.DAT.
#include "scan/scanpass.h"

int main() {
  return krv::runScan();
}

// copyexs: loads COPYIN.DAT into a new member library COPYO.
#include "copyex/loader.h"

int main() {
  return krv::runLoader(krv::LoadMode::Create);
}

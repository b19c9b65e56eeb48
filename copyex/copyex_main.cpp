// copyex: brings the member library COPYO up to date from COPYIN.DAT.
#include "copyex/loader.h"

int main() {
  return krv::runLoader(krv::LoadMode::Update);
}

// The statement families of phase two, one file each: IF, SELECT, LOOP, DO.
#pragma once

#include "logic/passstate.h"

namespace krv::logic {

void ifFamily(LogicPass& p);
void selectFamily(LogicPass& p);
void loopFamily(LogicPass& p);
void doFamily(LogicPass& p);

}  // namespace krv::logic

// The calculation-line layout is header-only; this unit checks that it stands alone.
#include "analyser/calcline.h"

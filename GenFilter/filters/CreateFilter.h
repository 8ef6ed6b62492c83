#pragma once

#include "Filter.h"

// The program's whole-edit filter: a new LumivaneFilter. The argument is not
// used.
FilterPtr createFilter(int value);

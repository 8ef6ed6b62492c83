#include "Line2.h"

// The two instances the library uses, compiled once here.
template class Line2<float>;
template class Line2<double>;

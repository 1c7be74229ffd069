// The float instance, compiled once here.
#include "taliso/filter/biquad.h"

template class BiQuad<float>;

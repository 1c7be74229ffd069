// The float instance, compiled once here: the header declares it extern, so
// its users link to this one instead of compiling their own.
#include "taliso/filter/biquad.h"

template class BiQuad<float>;

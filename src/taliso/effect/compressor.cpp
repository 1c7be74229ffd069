// The float instance, compiled once here: the header declares it extern, so
// its users link to this one instead of compiling their own.
#include "taliso/effect/compressor.h"

template class Compressor<float>;

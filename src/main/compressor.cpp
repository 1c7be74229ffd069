// The float instance, compiled once here: the header declares it extern, so
// its users link to this one instead of compiling their own.
#include "main/compressor.h"

template class MorvaneCompressor<float>;

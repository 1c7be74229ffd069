// The float instance, compiled once here.
#include "taliso/effect/compressor.h"

template class Compressor<float>;

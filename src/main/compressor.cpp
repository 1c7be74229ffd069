// The float instance, compiled once here.
#include "main/compressor.h"

template class MorvaneCompressor<float>;

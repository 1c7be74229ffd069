// The float instance, compiled once here.
#include "taliso/effect/dynamics.h"

template class DynamicsProcessor<float>;

// The float instances, compiled once here: the header declares them extern,
// so its users link to these instead of compiling their own.
#include "taliso/filter/highpass.h"

template class HighpassO2<float>;
template class ButterworthHPNthOrder<float>;

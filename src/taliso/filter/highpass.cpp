// The float instances, compiled once here.
#include "taliso/filter/highpass.h"

template class HighpassO2<float>;
template class ButterworthHPNthOrder<float>;

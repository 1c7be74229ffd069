// The float instance, compiled once here.
#include "taliso/filter/lowpass.h"

template float      butterworthQualityFactor<float>(int, int);
template Vec<float> calculateQValuesForButterworth<float>(int);

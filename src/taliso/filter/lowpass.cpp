// The float instances of both functions, compiled once here: the header
// declares them extern, so its users link to these instead of compiling their own.
#include "taliso/filter/lowpass.h"

template float      butterworthQualityFactor<float>(int, int);
template Vec<float> calculateQValuesForButterworth<float>(int);

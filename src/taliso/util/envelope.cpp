// The float instances, compiled once here: the header declares them extern,
// so its users link to these instead of compiling their own.
#include "taliso/util/envelope.h"

template class EnvelopeDetector<float>;
template class PeakDetector<float>;

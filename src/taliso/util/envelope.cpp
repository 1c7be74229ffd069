// The float instances, compiled once here.
#include "taliso/util/envelope.h"

template class EnvelopeDetector<float>;
template class PeakDetector<float>;

// The float instance, compiled once here.
#include "taliso/effect/effect.h"

template class AudioEffect<float>;
template char* effectClassName<float>(AudioEffect<float>&);
template void testEffect<float>(AudioEffect<float>&, const char*, int, bool);

// The instances the library offers: decibel conversions for float and
// double, linearInterp for int, lagrpol for float.
#include "taliso/util/functions.h"

template float  floatToDecibel<float>(float);
template double floatToDecibel<double>(double);
template float  decibelToFloat<float>(float);
template double decibelToFloat<double>(double);
template int    linearInterp<int>(int, int, int, int, int);
template float  lagrpol<float>(const float*, const float*, int, float);

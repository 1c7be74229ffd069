// The gain computer's decibel conversions, to the bits of 80-bit extended
// precision. Each function returns exactly the float that the extended steps
// written beside it give, for every input.
//
//     levelDb(e)             (float)(20.0L * log10l(e))
//     meanLevelDb(sum)       (float)(double)(20.0L * log10l((double)sum * 0.5))
//     powerOfTenDb(x)        (float)exp10l(x)
//
// meanLevelDb is the level of a linked pair: sum is the float sum of both
// envelopes, halved in double, and the extended result is rounded to double
// first, then to float.
#pragma once

float levelDb(float envelope);
float meanLevelDb(float envelopeSum);
float powerOfTenDb(float exponent);

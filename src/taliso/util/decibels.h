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
//
// Each call first estimates the result in double (taliso/util/decibelsteps.h,
// relative error below 2^-48) and returns it when every value within 2^-44 of
// it rounds to the same float; otherwise (about one input in a million, and
// zero, negative, denormal and non-finite inputs, and exponents outside the
// gain curve's [-4.8, 0]) it runs the extended steps. The *Extended forms
// are those steps alone, for the fallback, the tests and the benchmarks.
// The results do not depend on the MXCSR mode (denormals-are-zero included)
// as long as the x87 unit runs at 64-bit precision, round to nearest.
#pragma once

float levelDb(float envelope);
float meanLevelDb(float envelopeSum);
float powerOfTenDb(float exponent);

float levelDbExtended(float envelope);
float meanLevelDbExtended(float envelopeSum);
float powerOfTenDbExtended(float exponent);

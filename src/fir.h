// A frequency-sampling transform: N magnitudes in, 2N samples out, of which
// only the first N are computed; the second half is left not-a-number for
// the caller to fill (by symmetry, for a linear-phase filter).
//
//     Vec<float> h = inverseDiscreteCosineTransformReal(magnitudes, n);   // h.length() == 2n
//
// Sample j (j < N), with M = 2N and t = j - (M - 1) / 2:
//
//     h[j] = (2 * sum_{k=1}^{N-1} |cos(2 pi k t / M) * X[k]| + X[0]) / M
#pragma once

#include "framework/core/vec.h"

/// 2 * count samples, owned by the caller; the first `count` computed.
Vec<float> inverseDiscreteCosineTransformReal(const float* values, int count);

/*
 * Computes the first half of a 2N-sample frequency-sampling response from N magnitudes, each
 * output sample a scaled sum over all magnitudes.
 */
#include "fir.h"

#include "taliso/filter/lowpass.h"

#include <cmath>
#include <limits>

Vec<float> inverseDiscreteCosineTransformReal(const float* values, int count)
{
    // A negative count is treated as zero.
    const int n = count > 0 ? count : 0;
    const int m = 2 * n;
    Vec<float> out(m);
    for (float& v : out)
        v = std::numeric_limits<float>::quiet_NaN();
    // Only m = 0 returns here, since m is even. With count 1 the inner loop is empty and out[0] =
    // values[0] / 2.
    if (m < 2)
        return out;

    constexpr long double twoPi = 2.0L * piExtended;
    const float r = 1.0f / static_cast<float>(m);
    // c is the centre of the 2N samples: for N = 4, c = 3.5, so t runs from −3.5 to −0.5.
    const float c = static_cast<float>(m - 1) * 0.5f;
    for (int j = 0; j < n; ++j) {
        const float t = static_cast<float>(j) - c;
        float s = 0;
        for (int k = 1; k < n; ++k) {
            const long double angle = ((twoPi * k) * t) / m;
            const long double term  = std::fabs(std::fabs(std::cos(angle)) * values[k]);
            // Each term is added in extended precision, then the sum is rounded back to float.
            s = static_cast<float>(s + term);
        }
        out[j] = (2.0f * s + values[0]) * r;
    }
    return out;
}

// Small numeric helpers: rounding, decibel conversions, interpolation.
//
//     roundToInt(2.5f)                 // 3 (a negative value truncates: -2.5f gives -2)
//     floatToDecibel(10.0f)            // 20
//     decibelToFloat(-6.0f)            // 0.501187
//     linearInterp(0, 10, 0, 100, 3)   // 30
//     lagrpol(xs, ys, n, x)            // Lagrange polynomial through n points
//
// The decibel conversions run their logarithm and power in extended
// precision and round once to the argument's width.
#pragma once

#include <cmath>

/// Non-negative values round half up; negative values truncate toward zero.
inline int roundToInt(float x)
{
    const int t = static_cast<int>(x);
    return x - static_cast<float>(t) >= 0.5f ? t + 1 : t;
}

/// 20 log10(x).
template <typename T>
T floatToDecibel(T x)
{
    return static_cast<T>(20.0L * std::log10(static_cast<long double>(x)));
}

/// 10^(x / 20), the quotient in T.
template <typename T>
T decibelToFloat(T x)
{
    return static_cast<T>(std::pow(10.0L, static_cast<long double>(x / T(20))));
}

/// The line through (x0, y0) and (x1, y1) at x; the product before the
/// division, which truncates toward zero for integers.
template <typename T>
T linearInterp(T x0, T x1, T y0, T y1, T x)
{
    return y0 + ((y1 - y0) * (x - x0)) / (x1 - x0);
}

/// The Lagrange polynomial through (xs[i], ys[i]), i < n, at x, term by term
/// in T; n <= 0 gives 0.
template <typename T>
T lagrpol(const T* xs, const T* ys, int n, T x)
{
    T result = 0;
    for (int i = 0; i < n; ++i) {
        T product = 1;
        for (int j = 0; j < n; ++j)
            if (j != i)
                product = product * ((x - xs[j]) / (xs[i] - xs[j]));
        result = result + product * ys[i];
    }
    return result;
}

// Butterworth quality factors for a cascade of second-order sections.
//
//     Vec<float> q = calculateQValuesForButterworth(4);   // {0.5411961, 1.306563}
//
// Section k of an order-n cascade gets q_k = |1 / (2 cos((2k + 1) pi / 2n))|,
// designed in extended precision and rounded once. An odd order gets no
// first-order section: only the n / 2 second-order factors are produced.
#pragma once

#include "framework/core/vec.h"

#include <cmath>

/// Pi in extended precision.
inline constexpr long double piExtended = 3.141592653589793238462643383279502884L;

/// Quality factor of section k (0-based) of a Butterworth cascade of `order`.
template <typename T = float>
T butterworthQualityFactor(int k, int order)
{
    const long double angle = (static_cast<long double>(2 * k + 1) * piExtended) / static_cast<long double>(2 * order);
    const long double q     = 1.0L / (2.0L * std::cos(angle));
    return std::abs(static_cast<T>(q));
}

/// The order / 2 section quality factors, in processing order; empty below order 2.
template <typename T = float>
Vec<T> calculateQValuesForButterworth(int order)
{
    const int n = order / 2;
    Vec<T> q(n > 0 ? n : 0);
    for (int k = 0; k < n; ++k)
        q[k] = butterworthQualityFactor<T>(k, order);
    return q;
}

// The float instances live in taliso/filter/lowpass.cpp; users of the header link to them.
extern template float      butterworthQualityFactor<float>(int, int);
extern template Vec<float> calculateQValuesForButterworth<float>(int);

/*
 * Computes atan in long double, rounded once to float; not-a-numbers return x + x.
 */
#include "taliso/util/arctangent.h"

#include <cmath>

float arctangentExtended(float x)
{
    if (std::isnan(x))
        return x + x;
    return static_cast<float>(std::atan(static_cast<long double>(x)));
}

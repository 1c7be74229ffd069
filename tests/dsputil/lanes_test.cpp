// lanes::abs and lanes::isFinite work on the bits of 32-bit float lanes: a
// vector of floats gives in every lane what the scalar form gives, and a
// vector of doubles does not compile.
//
// Eight-lane floats are 256 bits wide; outside AVX code they are passed in
// memory, which is all the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "taliso/util/lanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>

namespace {

template <class V>
concept TakesAbs = requires(V v) { lanes::abs(v); };
template <class V>
concept TakesIsFinite = requires(V v) { lanes::isFinite(v); };

static_assert(TakesAbs<float> && TakesAbs<double> && TakesAbs<lanes::F4> && TakesAbs<lanes::F8>);
static_assert(TakesIsFinite<float> && TakesIsFinite<double> && TakesIsFinite<lanes::F4> &&
              TakesIsFinite<lanes::F8>);
static_assert(!TakesAbs<lanes::D4> && !TakesAbs<lanes::D8>, "double lanes would be read as pairs of floats");
static_assert(!TakesIsFinite<lanes::D4> && !TakesIsFinite<lanes::D8>, "double lanes would be read as pairs of floats");

using Limits = std::numeric_limits<float>;

constexpr float specials[] = {
    0.0f, -0.0f, 1.5f, -1.5f, Limits::denorm_min(), -Limits::denorm_min(), Limits::max(), -Limits::max(),
    Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(), -Limits::quiet_NaN()};
constexpr int specialCount = static_cast<int>(std::size(specials));

/// Every special value in every lane position.
template <class V>
void expectEachLaneAsTheScalar()
{
    constexpr int width = static_cast<int>(sizeof(V) / sizeof(float));
    for (int first = 0; first < specialCount; ++first) {
        V x{};
        for (int l = 0; l < width; ++l)
            x[l] = specials[(first + l) % specialCount];
        const V    magnitude = lanes::abs(x);
        const auto finite    = lanes::isFinite(x);
        for (int l = 0; l < width; ++l) {
            const float v = x[l];
            EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(magnitude[l])),
                      std::bit_cast<std::uint32_t>(lanes::abs(v)))
                << "|" << v << "| in lane " << l << " of " << width;
            EXPECT_EQ(finite[l] != 0, lanes::isFinite(v)) << v << " in lane " << l << " of " << width;
        }
    }
}

TEST(Lanes, FloatVectorsGiveEachLaneTheScalarResult)
{
    expectEachLaneAsTheScalar<lanes::F4>();
    expectEachLaneAsTheScalar<lanes::F8>();
}

} // namespace

// The drive stage's arctangent against atan rounded once to float. The
// reference is the extended (x87) arctangent rounded to float, which the
// exhaustive check below proves unambiguous for every float; the hard cases
// also carry their correctly rounded value, worked out to 200 bits apart
// from this code.
#include "taliso/util/arctangent.h"

#include "support/everyfloat.h"

#include <gtest/gtest.h>

#include <quadmath.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }
float         floatOf(std::uint32_t b) { return std::bit_cast<float>(b); }

/// The extended arctangent rounded once to float.
float reference(float x) { return static_cast<float>(std::atan(static_cast<long double>(x))); }

::testing::AssertionResult roundsLikeTheReference(float x)
{
    const float got = arctangent(x), want = reference(x);
    if (bitsOf(got) == bitsOf(want))
        return ::testing::AssertionSuccess();
    char text[120];
    std::snprintf(text, sizeof text, "arctangent(%a) = %a, correctly rounded %a", x, got, want);
    return ::testing::AssertionFailure() << text;
}

TEST(Arctangent, CentreAnglesAreTheArctangentsOfTheirCentres)
{
    using namespace arctangentsteps;
    EXPECT_EQ(angles.front(), 0.0) << "below 2^-6 the reduction is d = a";
    EXPECT_EQ(angles.back(), static_cast<double>(std::acos(0.0L))) << "above 2^6 it reflects about pi/2";
    int row = 1;
    for (std::uint32_t start = lowEnd; start < highEnd; start += 1u << 19, ++row) {
        const std::uint32_t centre = centreBitsOf(start);
        SCOPED_TRACE(testing::Message() << "row " << row << ", centre " << floatOf(centre));
        EXPECT_EQ(rowOf(start), row);
        EXPECT_EQ(rowOf(centre), row) << "a centre lies in its own interval";
        EXPECT_EQ(centreBitsOf(start + (1u << 19) - 1), centre) << "one centre for the whole interval";
        EXPECT_EQ(angles[row], static_cast<double>(std::atan(static_cast<long double>(floatOf(centre)))));
    }
    EXPECT_EQ(row + 1, static_cast<int>(angles.size()));
}

TEST(Arctangent, SpecialInputsGiveWhatAtanfGives)
{
    const float quarterPi = 0x1.921fb6p-1f, halfPi = 0x1.921fb6p+0f;
    struct Row
    {
        float       x, expected;
        const char* why;
    };
    const Row rows[] = {
        {0.0f, 0.0f, "zero keeps its sign"},
        {-0.0f, -0.0f, "negative zero keeps its sign"},
        {0x1p-149f, 0x1p-149f, "the smallest denormal: atan(x) = x less x^3/3"},
        {-0x1.fffffcp-127f, -0x1.fffffcp-127f, "the largest negative denormal"},
        {0x1p-126f, 0x1p-126f, "the smallest normal"},
        {0x1.fffffep-13f, 0x1.fffffep-13f, "below 2^-12 atan(x) rounds to x"},
        {1.0f, quarterPi, "atan(1) = pi/4"},
        {-1.0f, -quarterPi, "odd"},
        {std::numeric_limits<float>::max(), halfPi, "the largest float"},
        {infinity, halfPi, "pi/2 rounds up to 0x1.921fb6p+0"},
        {-infinity, -halfPi, "and down for -infinity"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(bitsOf(arctangent(r.x)), bitsOf(r.expected)) << std::hexfloat << arctangent(r.x);
        EXPECT_TRUE(roundsLikeTheReference(r.x));
    }

    // Not-a-numbers come back quiet, with their sign and payload: x + x.
    for (const std::uint32_t nan : {0x7fc00000u, 0xffc00000u, 0x7fc12345u, 0x7f800001u, 0xff812345u}) {
        const float x = floatOf(nan), y = arctangent(x);
        EXPECT_TRUE(std::isnan(y));
        EXPECT_EQ(bitsOf(y), bitsOf(x + x)) << std::hex << nan;
    }
}

TEST(Arctangent, EndsOfEveryReductionIntervalRoundCorrectly)
{
    // The first float of each sixteenth of a binade from 2^-6 to 2^6 and its
    // neighbours, on both sides of zero: the quotient is largest there.
    constexpr std::uint32_t first = (127 - 6) << 23, last = (127 + 6) << 23;
    for (std::uint32_t start = first; start <= last; start += 1u << 19)
        for (const std::uint32_t bits : {start - 1, start, start + 1})
            for (const std::uint32_t sign : {0u, 0x80000000u})
                ASSERT_TRUE(roundsLikeTheReference(floatOf(bits | sign)));
}

TEST(Arctangent, InputsNearestARoundingMidpointRoundCorrectly)
{
    // The floats whose arctangent lies nearest half way between two floats,
    // found by the exhaustive check, with atan(x) rounded correctly to float
    // from a 200-bit evaluation. The estimate cannot tell these apart, so each
    // takes the extended arctangent.
    struct Row
    {
        float x, expected;
    };
    const Row rows[] = {
        {0x1.1ad646p-4f, 0x1.1a6386p-4f},
        {0x1.f83792p-9f, 0x1.f836fp-9f},
        {0x1.ac6ff4p-10f, 0x1.ac6fdcp-10f},
        {0x1.e00a3p+25f, 0x1.921fb6p+0f},
        {0x1.e00a2ep+25f, 0x1.921fb4p+0f},
        {0x1.6afe3ap+1f, 0x1.3b5652p+0f},
        {0x1.4f7476p-11f, 0x1.4f7474p-11f},
        {0x1.588696p-10f, 0x1.588688p-10f},
        {0x1.c0db62p-2f, 0x1.a70702p-2f},
        {0x1.721ee4p+18f, 0x1.921f88p+0f},
        {0x1.46cf46p+21f, 0x1.921faep+0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << r.x);
        EXPECT_FALSE(arctangentsteps::settlesToOneFloat(arctangentsteps::estimate(bitsOf(r.x))))
            << "a case this hard is left to the extended arctangent";
        EXPECT_EQ(bitsOf(arctangent(r.x)), bitsOf(r.expected));
        EXPECT_EQ(bitsOf(arctangent(-r.x)), bitsOf(-r.expected));
        EXPECT_TRUE(roundsLikeTheReference(r.x));
    }
}

TEST(Arctangent, SampledInputsRoundCorrectly)
{
    std::mt19937 random(2026);
    for (int i = 0; i < 1 << 20; ++i)
        ASSERT_TRUE(roundsLikeTheReference(floatOf(static_cast<std::uint32_t>(random()))));
    // The drive stage's arguments: steepness times a sample, within about +-30.
    for (std::uint32_t bits = 0; bits <= bitsOf(30.0f); bits += 997) {
        ASSERT_TRUE(roundsLikeTheReference(floatOf(bits)));
        ASSERT_TRUE(roundsLikeTheReference(-floatOf(bits)));
    }
}

// Every float (2^32 of them) against the extended arctangent rounded to
// float; proves that reference unambiguous (each extended result lies
// further from a float rounding midpoint than twice its own error, one unit
// in its last place, and the ones within 2^-45 of a midpoint agree with a
// 113-bit arctangent); counts the inputs that take the fallback and reports
// the estimate's largest relative error. All cores, a minute or two:
//     scripts/check-arctangent
TEST(Arctangent, DISABLED_EveryFloatIsCorrectlyRounded)
{
    struct Near
    {
        double        distance; ///< from the midpoint, relative to the result
        std::uint32_t bits;
    };
    std::mutex        lock;
    std::vector<Near> nearest;
    long              ambiguous = 0, fallbacks = 0, near = 0, quadDisagrees = 0;
    double            worstError = 0;

    const auto start    = std::chrono::steady_clock::now();
    const long failures = forEveryBits<IeeeMode>(0, 0xffffffffu, [&](std::uint32_t first, std::uint32_t count) {
        long              bad = 0, unclear = 0, slow = 0, close = 0, quadBad = 0;
        double            worst = 0;
        std::vector<Near> mine;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t bits = first + i;
            const float         x = floatOf(bits), got = arctangent(x);
            if (std::isnan(x)) {
                bad += bitsOf(got) != bitsOf(x + x);
                continue;
            }
            const long double exact = std::atan(static_cast<long double>(x));
            const float       want  = static_cast<float>(exact);
            if (bitsOf(got) != bitsOf(want) && ++bad <= 3)
                std::printf("arctangent(%a) = %a, reference %a\n", x, got, want);
            if (std::isinf(x) || x == 0)
                continue;
            const std::uint32_t magnitude = bits & 0x7fffffffu;
            const double        estimate  = arctangentsteps::estimate(magnitude);
            slow += !arctangentsteps::settlesToOneFloat(estimate);
            const long double e = std::fabs(exact);
            worst = std::max(worst, static_cast<double>(std::fabs((estimate - e) / e)));
            // The midpoint on the result's side of the float it rounds to.
            const float       f         = std::fabs(want);
            const float       neighbour = std::nextafter(f, e > f ? infinity : 0.0f);
            const long double midpoint  = (static_cast<long double>(f) + neighbour) / 2;
            const double      distance  = static_cast<double>(std::fabs(e - midpoint) / e);
            unclear += distance <= 0x1p-62;
            if (distance <= 0x1p-45) {
                ++close;
                const __float128 q = atanq(static_cast<__float128>(std::fabs(x)));
                quadBad += static_cast<float>(q) != f || fabsq(q - static_cast<__float128>(midpoint)) <= static_cast<__float128>(0x1p-100) * q;
                if (distance <= 0x1p-50 && x > 0)
                    mine.push_back({distance, bits});
            }
        }
        std::lock_guard guard(lock);
        ambiguous += unclear;
        fallbacks += slow;
        near += close;
        quadDisagrees += quadBad;
        worstError = std::max(worstError, worst);
        nearest.insert(nearest.end(), mine.begin(), mine.end());
        return bad;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::sort(nearest.begin(), nearest.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    for (std::size_t i = 0; i < std::min<std::size_t>(nearest.size(), 12); ++i)
        std::printf("near a midpoint: %a (bits %#010x), %.3g of the result\n", floatOf(nearest[i].bits),
                    nearest[i].bits, nearest[i].distance);
    std::printf("every float: %ld mismatches, %ld ambiguous references, %ld within 2^-45 of a midpoint "
                "(%ld disagree with the 113-bit arctangent), %ld take the fallback, largest estimate error "
                "2^%.2f, %.1f s\n",
                failures, ambiguous, near, quadDisagrees, fallbacks, std::log2(worstError), seconds);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ambiguous, 0);
    EXPECT_EQ(quadDisagrees, 0);
    EXPECT_LT(worstError, 0x1p-51) << "the estimate's error bound";
}

} // namespace

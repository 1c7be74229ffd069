// The drive stage's single-precision arctangent, correctly rounded: for every
// float x, arctangent(x) is atan(x) rounded once to the nearest float. It
// calls no library function on its common path and uses plain double
// arithmetic (no fused multiply-add), so it gives the same bits on every
// x86-64 processor and with every C library.
//
//     const float y = arctangent(k * x);
//
// Estimate, for a = |x| (atan is odd; the sign is put back on the rounded
// result, which rounding to nearest keeps symmetric):
//
//     atan(a) = atan(c) + atan(d),   d = (a - c) / (1 + a c)
//
// with c the centre of a's sixteenth of a binade for a in [2^-6, 2^6),
// c = 2^e (1 + (2j + 1) / 32), c = 0 below (d = a), and above
//
//     atan(a) = pi/2 + atan(d),      d = -1 / a.
//
// All three are d = (a q - p) / (a p + q) with (p, q) = (c, 1), (0, 1) or
// (1, 0); c comes from a's bits (its exponent and first four fraction bits,
// then a one), so only the angle atan(c) waits for the table. In the middle
// |a - c| <= 2^(e-5) and 1 + a c >= 1 + 2^2e >= 2^(e+1), so |d| <= 2^-6
// everywhere, and atan(d) is its Taylor series to d^9 (truncation below
// 2^-60 |d|).
//
// Error: a - c is exact (c has 6 significant bits in a's binade) and so is
// a c (24 + 6 bits); 1 + a c and the quotient round once each, so d is within
// 2^-52 |d| of the exact quotient (-1 / a: 2^-53). The correction d^3 (...)
// is below 2^-12 |d|, so its own roundings stay below 2^-62 |d|. The angle
// is atan(c) rounded to double (2^-53); angle + d rounds once (2^-53), and
// adding the correction once more (2^-53). Since |d| <= atan(a) / 25 where
// c != 0, the estimate y is within 3.2 2^-53 |y| < 2^-51 |y| of atan(a),
// for every float (the exhaustive check measures 2^-51.46 at most).
//
// Rounding: y is returned, rounded to float, where every value within
// 2^-48 |y| of it rounds to that float (rounding is monotonic, so both ends
// of the interval decide). 78 of the 2^32 floats lie closer to a rounding
// midpoint; they, infinities and not-a-numbers take the extended arctangent
// (x87, 64-bit significand, within one unit of its last place), rounded once
// to float. The exhaustive check (scripts/check-arctangent) runs every float
// through both and proves that extended result clear of every midpoint.
//
// Normal floats keep every intermediate a normal double, so the result does
// not depend on the MXCSR mode; under denormals-are-zero a denormal input
// reads as zero and gives a zero of its sign.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

/// atan(x) rounded once to float by the extended arctangent: the fallback
/// of arctangent, also for infinities and not-a-numbers (x + x, as quiet).
[[gnu::cold]] float arctangentExtended(float x);

namespace arctangentsteps {

constexpr int firstExponent = -6; ///< the centres cover [2^-6, 2^6)
constexpr int binades       = 12;
constexpr int centresPerBinade = 16;

/// atan(c) rounded to double for the centres c = 2^e (1 + (2j + 1) / 32),
/// e from -6 to 5, j from 0 to 15 (the tests check each row against the
/// extended arctangent).
inline constexpr double centreAngle[binades * centresPerBinade] = {
    0x1.07fa26dbb46dbp-6, 0x1.17f905dacabecp-6, 0x1.27f7c1df1e80cp-6,
    0x1.37f658e9a2b38p-6, 0x1.47f4c8fb660b2p-6, 0x1.57f31015946e3p-6,
    0x1.67f12c3978735p-6, 0x1.77ef1b687cdf3p-6, 0x1.87ecdba42e215p-6,
    0x1.97ea6aee3bd1ap-6, 0x1.a7e7c7487a2d3p-6, 0x1.b7e4eeb4e3927p-6,
    0x1.c7e1df3599fe1p-6, 0x1.d7de96cce8867p-6, 0x1.e7db137d44d7cp-6,
    0x1.f7d7534950af3p-6, 0x1.07e89e3abee7ep-5, 0x1.17e41b2bdeb61p-5,
    0x1.27df0c70b94dfp-5, 0x1.37d96a1875a50p-5, 0x1.47d32c33f3cb4p-5,
    0x1.57cc4ad5e46d1p-5, 0x1.67c4be12e0476p-5, 0x1.77bc7e017f8dbp-5,
    0x1.87b382ba71414p-5, 0x1.97a9c4589278dp-5, 0x1.a79f3af90597cp-5,
    0x1.b793debb49750p-5, 0x1.c787a7c1506fdp-5, 0x1.d77a8e2f9772cp-5,
    0x1.e76c8a2d3ce3cp-5, 0x1.f75d93e417809p-5, 0x1.07a2a58a0c16fp-4,
    0x1.1790a88aca931p-4, 0x1.277c80c02ec4dp-4, 0x1.37660f1a6b5d8p-4,
    0x1.474d34a4bbb9dp-4, 0x1.5731d286c4ecbp-4, 0x1.6713ca05f38b3p-4,
    0x1.76f2fc86d613dp-4, 0x1.86cf4b8e73cbfp-4, 0x1.96a898c39fefbp-4,
    0x1.a67ec5f04910ap-4, 0x1.b651b502c480ap-4, 0x1.c621480f15a6ap-4,
    0x1.d5ed6150311dcp-4, 0x1.e5b5e3293b7cfp-4, 0x1.f57ab026c3a90p-4,
    0x1.068d584212b3ep-3, 0x1.1646541060850p-3, 0x1.25f6e171a535cp-3,
    0x1.359e8edeb99a4p-3, 0x1.453cec6092a9ep-3, 0x1.54d18ba11570ap-3,
    0x1.645bfffb3aa74p-3, 0x1.73dbde8a7d202p-3, 0x1.8350be398ebc8p-3,
    0x1.92ba37d050272p-3, 0x1.a217e601081a6p-3, 0x1.b1696574d780cp-3,
    0x1.c0ae54d768467p-3, 0x1.cfe654e1d5395p-3, 0x1.df110864c9d9ep-3,
    0x1.ee2e1451d980dp-3, 0x1.025fa510665b6p-2, 0x1.1151a362431cap-2,
    0x1.2025567e47c96p-2, 0x1.2ed987a823cfep-2, 0x1.3d6d129271134p-2,
    0x1.4bdee586890e7p-2, 0x1.5a2e0175e0f4ep-2, 0x1.685979f5fa6fep-2,
    0x1.7660752817502p-2, 0x1.84422b8df95d7p-2, 0x1.91fde7cd0c662p-2,
    0x1.9f93066168002p-2, 0x1.ad00f5422058bp-2, 0x1.ba473378624a5p-2,
    0x1.c76550aad71f9p-2, 0x1.d45aec9ec862bp-2, 0x1.e77eb7f175a34p-2,
    0x1.0039c73c1a40cp-1, 0x1.0c6145b5b43dap-1, 0x1.1835a88be7c13p-1,
    0x1.23b71e2cc9e6ap-1, 0x1.2ee628406cbcap-1, 0x1.39c391cd4171ap-1,
    0x1.445065b795b56p-1, 0x1.4e8de5bb6ec04p-1, 0x1.587d81f732fbbp-1,
    0x1.6220d115d7b8ep-1, 0x1.6b798920b3d99p-1, 0x1.748978fba8e0fp-1,
    0x1.7d528289fa093p-1, 0x1.85d69576cc2c5p-1, 0x1.8e17aa99cc05ep-1,
    0x1.9a000a935bd8ep-1, 0x1.a908afa5b1d4ap-1, 0x1.b7291b4e25bdap-1,
    0x1.c470abf2d3d01p-1, 0x1.d0ee2253886a6p-1, 0x1.dcaf82dc1a6f4p-1,
    0x1.e7c2042350f87p-1, 0x1.f232073aeb172p-1, 0x1.fc0b171ec926cp-1,
    0x1.02abf692f6d0cp+0, 0x1.07113c6a93a21p+0, 0x1.0b39f4eca23aep+0,
    0x1.0f2a5d9fff026p+0, 0x1.12e65fa32aaedp+0, 0x1.167195a203265p+0,
    0x1.19cf51b0603ddp+0, 0x1.1e8d473c5d5cap+0, 0x1.245b4faf23111p+0,
    0x1.29a33f97bdbeap+0, 0x1.2e75728833a54p+0, 0x1.32dfe01c11c21p+0,
    0x1.36ee7f2a24644p+0, 0x1.3aab98641f26bp+0, 0x1.3e200aea00d99p+0,
    0x1.41538521b2f98p+0, 0x1.444cb3d7d780cp+0, 0x1.4711695fedde2p+0,
    0x1.49a6be20c3a52p+0, 0x1.4c112bb9f7c63p+0, 0x1.4e54a3b8e6cf8p+0,
    0x1.5074a2a612ac3p+0, 0x1.5274400eea72bp+0, 0x1.553ce48a04765p+0,
    0x1.58990974dfc9bp+0, 0x1.5b9c9494c0d73p+0, 0x1.5e545b9b1a4c8p+0,
    0x1.60cadf03e444dp+0, 0x1.6308ca2a1ee29p+0, 0x1.6515542adf35bp+0,
    0x1.66f689fe6ecd7p+0, 0x1.68b187b9d2c61p+0, 0x1.6a4aa53aac449p+0,
    0x1.6bc59952bf3b1p+0, 0x1.6d2595b4f5943p+0, 0x1.6e6d5d4f4d24bp+0,
    0x1.6f9f5650fd3efp+0, 0x1.70bd98cd96433p+0, 0x1.71c9fab4414b2p+0,
    0x1.733e83ec95ff3p+0, 0x1.74fe3c2f08578p+0, 0x1.768e250aec6fcp+0,
    0x1.77f57d148f11cp+0, 0x1.793a1f5a56d14p+0, 0x1.7a60d4728e3dap+0,
    0x1.7b6d8e630ad5ep+0, 0x1.7c63958a05d02p+0, 0x1.7d45aab9c6633p+0,
    0x1.7e16216f80625p+0, 0x1.7ed6f431b596fp+0, 0x1.7f89d48cc7f43p+0,
    0x1.803037bd17135p+0, 0x1.80cb60cd9f7edp+0, 0x1.815c68beac681p+0,
    0x1.81e445233973dp+0, 0x1.82a0ae7eef9ffp+0, 0x1.8382dca698943p+0,
    0x1.844caa6e36176p+0, 0x1.8501d43dec744p+0, 0x1.85a55cb2f0384p+0,
    0x1.8639b79e21172p+0, 0x1.86c0e99b54aa8p+0, 0x1.873c9fa1e3b82p+0,
    0x1.87ae40d675cb3p+0, 0x1.8816fc2fd657ap+0, 0x1.8877d307f1995p+0,
    0x1.88d1a160b268fp+0, 0x1.8925246ca8b4cp+0, 0x1.8972ffc482372p+0,
    0x1.89bbc196ec7fep+0, 0x1.89ffe60cd476ep+0, 0x1.8a5e605023121p+0,
    0x1.8acfc29bfd496p+0, 0x1.8b34e55aadb0bp+0, 0x1.8b8faa7b0a723p+0,
    0x1.8be195fd5d56cp+0, 0x1.8c2be3c4b60d8p+0, 0x1.8c6f9798d1971p+0,
    0x1.8cad891303322p+0, 0x1.8ce66ca04c5b0p+0, 0x1.8d1ada6566ed2p+0,
    0x1.8d4b5393c8053p+0, 0x1.8d7846951342fp+0, 0x1.8da21256028f4p+0,
    0x1.8dc908e5fe989p+0, 0x1.8ded7192b0f61p+0, 0x1.8e0f8a9ce0f88p+0,
};

constexpr double halfPi = 0x1.921fb54442d18p+0; ///< pi / 2 rounded to double

/// The angle of each row: 0 below 2^-6 (row 0), atan(c) for the centres
/// (rows 1 to 192), pi / 2 above 2^6 (row 193).
inline constexpr std::array<double, binades * centresPerBinade + 2> angles = [] {
    std::array<double, binades * centresPerBinade + 2> t{};
    for (int row = 1; row + 1 < static_cast<int>(t.size()); ++row)
        t[row] = centreAngle[row - 1];
    t.back() = halfPi;
    return t;
}();

constexpr std::uint32_t lowEnd  = (127 + firstExponent) << 23;           ///< bits of 2^-6
constexpr std::uint32_t highEnd = (127 + firstExponent + binades) << 23; ///< bits of 2^6

/// The bits of the centre c of the sixteenth of a binade that holds a.
[[gnu::always_inline]] inline std::uint32_t centreBitsOf(std::uint32_t magnitudeBits)
{
    return (magnitudeBits & 0xfff80000u) | 0x00040000u;
}

/// The row for the bits of a = |x|: four mantissa bits and the exponent.
[[gnu::always_inline]] inline int rowOf(std::uint32_t magnitudeBits)
{
    constexpr int origin = (127 + firstExponent) << 4; // 2^-6 in units of 2^19
    const int     row    = static_cast<int>(magnitudeBits >> 19) - origin + 1;
    return std::clamp(row, 0, static_cast<int>(angles.size()) - 1);
}

constexpr double minusThird   = -0x1.5555555555555p-2; ///< -1/3
constexpr double fifth        = 0x1.999999999999ap-3;  ///< 1/5
constexpr double minusSeventh = -0x1.2492492492492p-3; ///< -1/7
constexpr double ninth        = 0x1.c71c71c71c71cp-4;  ///< 1/9

/// atan(a) for the bits of a finite a = |x|, within 2^-51 |atan(a)|.
[[gnu::always_inline]] inline double estimate(std::uint32_t magnitudeBits)
{
    const bool          below = magnitudeBits < lowEnd, above = magnitudeBits >= highEnd;
    const std::uint32_t pBits = below ? 0u : above ? 0x3f800000u : centreBitsOf(magnitudeBits);
    const std::uint32_t qBits = above ? 0u : 0x3f800000u;
    const double a = static_cast<double>(std::bit_cast<float>(magnitudeBits));
    const double p = static_cast<double>(std::bit_cast<float>(pBits));
    const double q = static_cast<double>(std::bit_cast<float>(qBits));
    const double d = (a * q - p) / (a * p + q);
    // d^3 (-1/3 + d^2/5) + d^7 (-1/7 + d^2/9) in pieces that run side by side.
    const double s    = d * d;
    const double ds   = d * s;
    const double low  = minusThird + s * fifth;
    const double high = minusSeventh + s * ninth;
    const double tail = ds * low + (ds * (s * s)) * high;
    return (angles[rowOf(magnitudeBits)] + d) + tail;
}

/// The relative margin of the rounding test.
constexpr double margin = 0x1p-48;

/// Whether every value within the margin of y rounds to one float.
[[gnu::always_inline]] inline bool settlesToOneFloat(double y)
{
    return static_cast<float>(y * (1.0 - margin)) == static_cast<float>(y * (1.0 + margin));
}

} // namespace arctangentsteps

/// atan(x) rounded to the nearest float.
[[gnu::always_inline]] inline float arctangent(float x)
{
    using namespace arctangentsteps;
    const std::uint32_t bits      = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude < 0x7f800000u) [[likely]] {
        const double y = estimate(magnitude);
        if (settlesToOneFloat(y)) [[likely]] {
            const float f = static_cast<float>(y);
            return bits == magnitude ? f : -f;
        }
    }
    return arctangentExtended(x);
}

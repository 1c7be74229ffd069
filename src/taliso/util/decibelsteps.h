// The steps of the fast decibel conversions, written once for every lane set
// of taliso/util/lanes.h. Plain double arithmetic, no fused multiply-add and
// no library call, so the estimate is the same on every x86-64 processor.
//
//     if (levelInDomain<L>(bits)) {
//         const D y = levelEstimate<L>(bits, 0);        // 20 log10(x), |error| <= 2^-48 |y|
//         if (settlesToOneFloat<L>(y)) return (float)y; // the extended chain rounds there too
//     }
//
// Level: x = 2^k m with m in [0.709, 1.418), m on one of 128 intervals whose
// centre c has the short reciprocal invc (24 fraction bits, 1 for the one
// around 1), so r = m invc - 1 is exact in double and |r| < 2^-8 + 2^-24.
// ln x = k ln2 - ln invc + log1p(r), log1p by its Taylor series to r^6
// (truncation below 2^-50 |r|), every term already in dB (times 20 / ln 10,
// each constant rounded once); the sum cancels by at most a factor of 3, so
// the relative error of 20 log10 x stays below 2^-48, and 0 exactly at x = 1.
//
// Power: 10^x = 2^(j/64 + e) 10^r with k = 64 e + j the nearest integer to
// x 64 / log10(2), |r| <= log10(2) / 128, r = x - k log10(2)/64 exact to
// 2^-60 (the high part of the constant has 40 bits, so k times it is exact
// and the difference is exact by Sterbenz), and 10^r by its Taylor series to
// r^5 (truncation below 2^-54); the relative error stays below 2^-50.
//
// Acceptance: an extended result within 2^-44 |y| of y rounds to one float
// through either chain (direct, or through double first) when both ends of
// that interval do, since rounding is monotonic. The extended chains are
// within 2^-60 of the true value, far inside the margin.
#pragma once

#include "taliso/util/lanes.h"

#include <array>
#include <bit>
#include <cstdint>

namespace decibelsteps {

/// Float bits whose value lies in [0.709, 1.418): the start of interval 0.
constexpr std::uint32_t intervalOrigin = 0x3f358000;

/// Short reciprocals of the interval centres (bits 0x3f360000 + i 0x10000).
inline constexpr double reciprocal[128] = {
    0x1.6816810000000p+0, 0x1.661ec70000000p+0, 0x1.642c860000000p+0, 0x1.623fa70000000p+0,
    0x1.6058160000000p+0, 0x1.5e75bc0000000p+0, 0x1.5c98830000000p+0, 0x1.5ac0570000000p+0,
    0x1.58ed230000000p+0, 0x1.571ed40000000p+0, 0x1.5555550000000p+0, 0x1.5390950000000p+0,
    0x1.51d07f0000000p+0, 0x1.5015010000000p+0, 0x1.4e5e0a0000000p+0, 0x1.4cab880000000p+0,
    0x1.4afd6a0000000p+0, 0x1.49539e0000000p+0, 0x1.47ae140000000p+0, 0x1.460cbc0000000p+0,
    0x1.446f860000000p+0, 0x1.42d6620000000p+0, 0x1.4141410000000p+0, 0x1.3fb0140000000p+0,
    0x1.3e22cc0000000p+0, 0x1.3c995a0000000p+0, 0x1.3b13b10000000p+0, 0x1.3991c30000000p+0,
    0x1.3813810000000p+0, 0x1.3698df0000000p+0, 0x1.3521d00000000p+0, 0x1.33ae460000000p+0,
    0x1.323e350000000p+0, 0x1.30d1900000000p+0, 0x1.2f684c0000000p+0, 0x1.2e025c0000000p+0,
    0x1.2c9fb50000000p+0, 0x1.2b404b0000000p+0, 0x1.29e4130000000p+0, 0x1.288b010000000p+0,
    0x1.27350c0000000p+0, 0x1.25e2270000000p+0, 0x1.2492490000000p+0, 0x1.2345680000000p+0,
    0x1.21fb780000000p+0, 0x1.20b4710000000p+0, 0x1.1f70480000000p+0, 0x1.1e2ef40000000p+0,
    0x1.1cf06b0000000p+0, 0x1.1bb4a40000000p+0, 0x1.1a7b960000000p+0, 0x1.1945380000000p+0,
    0x1.1811810000000p+0, 0x1.16e0690000000p+0, 0x1.15b1e60000000p+0, 0x1.1485f10000000p+0,
    0x1.135c810000000p+0, 0x1.12358e0000000p+0, 0x1.1111110000000p+0, 0x1.0fef010000000p+0,
    0x1.0ecf570000000p+0, 0x1.0db20b0000000p+0, 0x1.0c97150000000p+0, 0x1.0b7e6f0000000p+0,
    0x1.0a68110000000p+0, 0x1.0953f40000000p+0, 0x1.0842110000000p+0, 0x1.0732610000000p+0,
    0x1.0624dd0000000p+0, 0x1.05197f0000000p+0, 0x1.0410410000000p+0, 0x1.03091b0000000p+0,
    0x1.0204080000000p+0, 0x1.0101010000000p+0, 0x1.0000000000000p+0, 0x1.fc07f00000000p-1,
    0x1.f81f820000000p-1, 0x1.f4465a0000000p-1, 0x1.f07c200000000p-1, 0x1.ecc07c0000000p-1,
    0x1.e9131a0000000p-1, 0x1.e573ac0000000p-1, 0x1.e1e1e20000000p-1, 0x1.de5d6e0000000p-1,
    0x1.dae6080000000p-1, 0x1.d77b660000000p-1, 0x1.d41d420000000p-1, 0x1.d0cb580000000p-1,
    0x1.cd85680000000p-1, 0x1.ca4b300000000p-1, 0x1.c71c720000000p-1, 0x1.c3f8f00000000p-1,
    0x1.c0e0700000000p-1, 0x1.bdd2b80000000p-1, 0x1.bacf920000000p-1, 0x1.b7d6c40000000p-1,
    0x1.b4e81c0000000p-1, 0x1.b203640000000p-1, 0x1.af286c0000000p-1, 0x1.ac57020000000p-1,
    0x1.a98ef60000000p-1, 0x1.a6d01a0000000p-1, 0x1.a41a420000000p-1, 0x1.a16d400000000p-1,
    0x1.9ec8ea0000000p-1, 0x1.9c2d140000000p-1, 0x1.99999a0000000p-1, 0x1.970e500000000p-1,
    0x1.948b100000000p-1, 0x1.920fb40000000p-1, 0x1.8f9c180000000p-1, 0x1.8d30180000000p-1,
    0x1.8acb900000000p-1, 0x1.886e600000000p-1, 0x1.8618620000000p-1, 0x1.83c9780000000p-1,
    0x1.8181820000000p-1, 0x1.7f40600000000p-1, 0x1.7d05f40000000p-1, 0x1.7ad2200000000p-1,
    0x1.78a4c80000000p-1, 0x1.767dce0000000p-1, 0x1.745d180000000p-1, 0x1.7242880000000p-1,
    0x1.702e060000000p-1, 0x1.6e1f760000000p-1, 0x1.6c16c20000000p-1, 0x1.6a13ce0000000p-1,
};

/// -ln(reciprocal[i]), rounded to double.
inline constexpr double logCentre[128] = {
    -0x1.5d5bdccd95f2dp-2, -0x1.57bf76408d1f9p-2, -0x1.522ae1b38a3d5p-2,
    -0x1.4c9e089d72c39p-2, -0x1.4718dc171c41bp-2, -0x1.419b438d5e8c4p-2,
    -0x1.3c25284333182p-2, -0x1.36b67857e1115p-2, -0x1.314f1e0535ce4p-2,
    -0x1.2bef087dc9353p-2, -0x1.269620134db90p-2, -0x1.21445824eb8d1p-2,
    -0x1.1bf9972da6b93p-2, -0x1.16b5cbc6cfb72p-2, -0x1.1178e6c27e478p-2,
    -0x1.0c42d516162dfp-2, -0x1.071385f4d5862p-2, -0x1.01eae4aa6c690p-2,
    -0x1.f991c3cb3b370p-3, -0x1.ef5adb2dcffdcp-3, -0x1.e530edde7100ep-3,
    -0x1.db13d8bd4893bp-3, -0x1.d1037d8655e79p-3, -0x1.c6ffbc8f00f71p-3,
    -0x1.bd0874c3bd8abp-3, -0x1.b31d83a5bce39p-3, -0x1.a93ed248ad9e1p-3,
    -0x1.9f6c420889662p-3, -0x1.95a5ac5f7017dp-3, -0x1.8beafd1b8fe8ap-3,
    -0x1.823c18551a3bep-3, -0x1.7898da4444c6fp-3, -0x1.6f012b2756ab6p-3,
    -0x1.6574eb68c133ap-3, -0x1.5bf407b543db1p-3, -0x1.527e5e2a1b58dp-3,
    -0x1.4913d9433b560p-3, -0x1.3fb45ba1928cap-3, -0x1.365fcda15900fp-3,
    -0x1.2d160fb068139p-3, -0x1.23d715e49c1f7p-3, -0x1.1aa2b7aa3f72ap-3,
    -0x1.1178e7227e47bp-3, -0x1.08598e99e39fcp-3, -0x1.fe89129dbd565p-4,
    -0x1.ec739b60a111bp-4, -0x1.da727838446a0p-4, -0x1.c885845bc4b1ap-4,
    -0x1.b6ac8afad5b1ap-4, -0x1.a4e763cb1bc38p-4, -0x1.9335e4d594988p-4,
    -0x1.8197e2740e3f0p-4, -0x1.700d2f4eac0e0p-4, -0x1.5e95ab09791b8p-4,
    -0x1.4d31165207eacp-4, -0x1.3bdf5c4d1ee63p-4, -0x1.2aa04924717a4p-4,
    -0x1.1973b6346554fp-4, -0x1.08598a59e3a06p-4, -0x1.eea31a206b87bp-5,
    -0x1.ccb7449ddb2bdp-5, -0x1.aaef3b2fb10cap-5, -0x1.894aa1c9fb343p-5,
    -0x1.67c9568d4bb4bp-5, -0x1.466af802de3cdp-5, -0x1.252f4078d1811p-5,
    -0x1.0415e79e7440cp-5, -0x1.c63d45014aab4p-6, -0x1.8492470c8caaep-6,
    -0x1.432a739980c4ap-6, -0x1.0205648935847p-6, -0x1.824461b88a244p-7,
    -0x1.01014f588de6dp-7, -0x1.0080549588b35p-8, 0x0.0p+0,
    0x1.fe02b6b106791p-8, 0x1.fc0a890fc03e4p-7, 0x1.7b91acfd5b11cp-6,
    0x1.f82990e783380p-6, 0x1.39e86e1febd8dp-5, 0x1.77459be32dd23p-5,
    0x1.b42de091971d5p-5, 0x1.f0a30a01162a7p-5, 0x1.1653710a37ae3p-4,
    0x1.341d7461bd1ddp-4, 0x1.51b06dd061852p-4, 0x1.6f0d272e56b4dp-4,
    0x1.8c3465e319b45p-4, 0x1.a926d8a4ad570p-4, 0x1.c5e54bf5bc748p-4,
    0x1.e27074e2af2e8p-4, 0x1.fec9141dbeabbp-4, 0x1.0d77e8cd08e5ap-3,
    0x1.1b72b012f67a8p-3, 0x1.29552c41ff52ep-3, 0x1.371fc161e8f75p-3,
    0x1.44d2b38cb7d29p-3, 0x1.526e5e5a1b438p-3, 0x1.5ff3060a793d5p-3,
    0x1.6d60fce19d21fp-3, 0x1.7ab890410d909p-3, 0x1.87fa08620c915p-3,
    0x1.9525a80f456b8p-3, 0x1.a23bbffe2b567p-3, 0x1.af3c91880bffep-3,
    0x1.bc286be2d8cecp-3, 0x1.c8ff7a79a9a26p-3, 0x1.d5c21434fbb98p-3,
    0x1.e27075e2af2e7p-3, 0x1.ef0adfddc5940p-3, 0x1.fb918bd5e3e44p-3,
    0x1.04025b6b4d04ap-2, 0x1.0a3250a7390f0p-2, 0x1.1058bd1ae4ae2p-2,
    0x1.1675c97aba611p-2, 0x1.1c898b36999fdp-2, 0x1.22941e6cf7969p-2,
    0x1.2895a0bde86a4p-2, 0x1.2e8e2bee11d31p-2, 0x1.347ddb2987d59p-2,
    0x1.3a64c596945eap-2, 0x1.404309206a7e5p-2, 0x1.4618ba21c5ecap-2,
    0x1.4be5f937778a1p-2, 0x1.51aad7c2df82ep-2, 0x1.5767736c55a74p-2,
    0x1.5d1bda55809d0p-2, 0x1.62c82c939c7a3p-2,
};

/// 2^(j/64), rounded to double.
inline constexpr double exp2Table[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0,
    0x1.0874518759bc8p+0, 0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0,
    0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0, 0x1.172b83c7d517bp+0,
    0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0,
    0x1.2d285a6e4030bp+0, 0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0,
    0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0, 0x1.3dea64c123422p+0,
    0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0,
    0x1.56f4736b527dap+0, 0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0,
    0x1.6247eb03a5585p+0, 0x1.6623882552225p+0, 0x1.6a09e667f3bcdp+0,
    0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0,
    0x1.868d99b4492edp+0, 0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0,
    0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0, 0x1.9c49182a3f090p+0,
    0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0,
    0x1.bcc1e904bc1d2p+0, 0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0,
    0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0, 0x1.d5818dcfba487p+0,
    0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0,
    0x1.fa7c1819e90d8p+0,

};

constexpr double ln2High   = 0x1.62e42fefa3a00p-1;  ///< 44 fraction bits: k times it is exact
constexpr double ln2Low    = -0x1.0ca86c3898d00p-49; ///< ln 2 - ln2High
constexpr double dbPerNeper = 0x1.15f2ced384f29p+3;  ///< 20 / ln 10
constexpr double third     = 0x1.5555555555555p-2;
constexpr double fifth     = 0x1.999999999999ap-3;
constexpr double sixth     = 0x1.5555555555555p-3;

/// The level's constants in decibels: each times dbPerNeper, rounded, so
/// that the estimate ends in one addition instead of a sum and a product.
namespace indb {
constexpr double ln2High = decibelsteps::ln2High * dbPerNeper;
constexpr double ln2Low  = decibelsteps::ln2Low * dbPerNeper;
constexpr double half    = 0.5 * dbPerNeper;
constexpr double third   = decibelsteps::third * dbPerNeper;
constexpr double quarter = 0.25 * dbPerNeper;
constexpr double fifth   = decibelsteps::fifth * dbPerNeper;
constexpr double sixth   = decibelsteps::sixth * dbPerNeper;
inline constexpr std::array<double, 128> logCentre = [] {
    std::array<double, 128> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = decibelsteps::logCentre[i] * dbPerNeper;
    return t;
}();
} // namespace indb

constexpr double stepsPerDecade = 0x1.a934f0979a371p+7;  ///< 64 / log10(2)
constexpr double stepHigh       = 0x1.34413509f8000p-8;  ///< log10(2) / 64, 40 significant bits
constexpr double stepLow        = -0x1.80433b83b532ap-50; ///< the rest of log10(2) / 64
constexpr double stepsPerDecibel = stepsPerDecade / 20;  ///< steps per dB of gain: 10^(dB / 20)
constexpr double roundingShift  = 0x1.8p52;              ///< adding it rounds to an integer
constexpr double exp10Taylor[5] = {0x1.26bb1bbb55516p+1, 0x1.53524c73cea69p+1, 0x1.0470591de2ca4p+1,
                                   0x1.2bd7609fd98c4p+0, 0x1.1429ffd1d4d76p-1}; ///< ln10^n / n!

/// The relative margin of the acceptance test.
constexpr double margin = 0x1p-44;

/// Whether float bits are a positive normal finite number: the level's domain.
template <class L>
[[gnu::always_inline]] inline typename L::MF levelInDomain(typename L::U bits)
{
    return bits - 0x00800000u < 0x7f000000u;
}

/// 20 log10(2^shift x) for the float x with the given bits, in the level's
/// domain (shift is 0, or -1 for the mean of a pair: the halving is exact).
template <class L>
[[gnu::always_inline]] inline typename L::D levelEstimate(typename L::U bits, int shift)
{
    using U = typename L::U;
    using I = typename L::I;
    using F = typename L::F;
    using D = typename L::D;
    const U offset  = bits - intervalOrigin;
    const I k       = (lanes::cast<I>(offset) >> 23) + shift;
    const U i       = (offset >> 16) & 127u;
    const D m       = lanes::convert<D>(lanes::cast<F>(bits - (offset & 0xff800000u)));
    const D r       = m * lanes::lookup<D>(reciprocal, i) - 1.0;
    // In dB: log1p(r) - r in two halves that run side by side (the power's
    // polynomial below likewise), so the recursion waits about half as long
    // as it would for one nested product; the leading terms meanwhile.
    const D r2      = r * r;
    const D low     = -indb::half + r * indb::third;
    const D high    = (-indb::quarter + r * indb::fifth) - r2 * indb::sixth;
    const D p       = r2 * low + (r2 * r2) * high;
    const D kd      = lanes::convert<D>(k);
    const D leading = (kd * indb::ln2High + lanes::lookup<D>(indb::logCentre.data(), i)) + r * dbPerNeper;
    return leading + (p + kd * indb::ln2Low);
}

/// The gain curve's floor in dB: no gain it gives lies below it.
constexpr float gainFloorDb = -96.0f;

/// The bits of the lowest exponent in the power's domain: the floor over 20,
/// rounded to float as the curve divides. Rounding is monotonic, so every
/// gain from the floor up has its exponent between this one and -0.
constexpr std::uint32_t powerDomainEnd = std::bit_cast<std::uint32_t>(gainFloorDb / 20.0f);
static_assert(powerDomainEnd == std::bit_cast<std::uint32_t>(-4.8f) && powerDomainEnd == 0xc099999au,
              "the power's domain ends at -4.8, where its exhaustive check ends");

/// Whether float bits are an exponent of the gain curve: +0, or from -0 down
/// to -4.8 (negative denormals included).
template <class L>
[[gnu::always_inline]] inline typename L::MF powerInDomain(typename L::U bits)
{
    return (bits == 0u) | ((bits >= 0x80000000u) & (bits <= powerDomainEnd));
}

/// 10^x for x in the power's domain, given steps, x 64 / log10(2) to within
/// 2^-16 or so: only the choice of k comes from it, and a k one off where
/// x sits half way between two steps leaves |r| within 2^-16 of its bound,
/// far inside the series' reach, while r stays exact (k log10(2)/64 and x
/// share their leading bits, and the difference needs fewer than 53). The
/// gain curve passes its decibels times stepsPerDecibel, which is ready
/// before the division by 20 that gives x. Under denormals-are-zero a
/// denormal x reads as 0; 10^x is then within 2^-120 of the estimate 1.
template <class L>
[[gnu::always_inline]] inline typename L::D powerEstimate(typename L::F exponent, typename L::D steps)
{
    using D = typename L::D;
    using Q = typename L::Q;
    const D x      = lanes::convert<D>(exponent);
    const D z      = steps + roundingShift;
    const Q k      = lanes::cast<Q>(z) - lanes::cast<std::uint64_t>(roundingShift);
    const D kd     = z - roundingShift;
    const D r      = (x - kd * stepHigh) - kd * stepLow;
    const D scale  = lanes::cast<D>(lanes::cast<Q>(lanes::lookup<D>(exp2Table, k & 63u)) + ((k & ~std::uint64_t{63}) << 46));
    const D r2     = r * r;
    const D low    = exp10Taylor[0] + r * exp10Taylor[1];
    const D high   = (exp10Taylor[2] + r * exp10Taylor[3]) + r2 * exp10Taylor[4];
    const D p      = r * low + (r2 * r) * high;
    return scale + scale * p;
}

/// 10^x for x in the power's domain.
template <class L>
[[gnu::always_inline]] inline typename L::D powerEstimate(typename L::F exponent)
{
    return powerEstimate<L>(exponent, lanes::convert<typename L::D>(exponent) * stepsPerDecade);
}

/// Whether every value within the margin of y rounds to one float.
template <class L>
[[gnu::always_inline]] inline typename L::MF settlesToOneFloat(typename L::D y)
{
    using F = typename L::F;
    return lanes::convert<F>(y * (1.0 - margin)) == lanes::convert<F>(y * (1.0 + margin));
}

} // namespace decibelsteps

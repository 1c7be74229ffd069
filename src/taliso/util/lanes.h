// Lanes: one formula written once for a single value and for four or eight
// at a time. A step template takes a lane set, Lanes1 (plain float, double,
// integers, bool masks), Lanes4 or Lanes8 (four or eight floats, doubles,
// their integers and masks, as compiler vector types), and uses the
// operators plus the helpers below; every instance rounds each operation
// exactly alike, so a vector lane gives the bits of the scalar call.
//
//     template <class L> typename L::D twice(typename L::D x) { return x + x; }
//
// Lanes4 doubles are 256 bits wide and Lanes8 doubles 512: inside a function
// compiled for AVX2 the compiler holds them in one or two registers,
// elsewhere it splits them into SSE2 parts. Every helper is always inlined,
// so no out-of-line copy is built for one instruction set and called from
// another.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <xmmintrin.h>



namespace lanes {

using F4 = float __attribute__((vector_size(16)));
using U4 = std::uint32_t __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
using D4 = double __attribute__((vector_size(32)));
using Q4 = std::uint64_t __attribute__((vector_size(32)));
using J4 = std::int64_t __attribute__((vector_size(32)));
using F8 = float __attribute__((vector_size(32)));
using U8 = std::uint32_t __attribute__((vector_size(32)));
using I8 = std::int32_t __attribute__((vector_size(32)));
using D8 = double __attribute__((vector_size(64)));
using Q8 = std::uint64_t __attribute__((vector_size(64)));
using J8 = std::int64_t __attribute__((vector_size(64)));

/// One value: masks are bool.
struct Lanes1
{
    static constexpr int width = 1;
    using F  = float;
    using U  = std::uint32_t;
    using I  = std::int32_t;
    using D  = double;
    using Q  = std::uint64_t;
    using J  = std::int64_t;
    using MF = bool; ///< mask beside F / U / I lanes
    using MD = bool; ///< mask beside D / Q / J lanes
};

/// Four values: masks are all-ones or all-zero integer lanes.
struct Lanes4
{
    static constexpr int width = 4;
    using F  = F4;
    using U  = U4;
    using I  = I4;
    using D  = D4;
    using Q  = Q4;
    using J  = J4;
    using MF = I4;
    using MD = J4;
};

/// Eight values: masks as for four.
struct Lanes8
{
    static constexpr int width = 8;
    using F  = F8;
    using U  = U8;
    using I  = I8;
    using D  = D8;
    using Q  = Q8;
    using J  = J8;
    using MF = I8;
    using MD = J8;
};

template <class T>
constexpr bool isScalar = std::is_arithmetic_v<T>;

/// A plain value, or a vector of four or eight floats: what the bit-level
/// helpers below take (they read a vector's lanes as 32-bit floats).
template <class V>
concept ScalarOrFloatLanes = isScalar<V> || std::is_same_v<V, F4> || std::is_same_v<V, F8>;

/// Every lane set to x.
template <class V, class S>
[[gnu::always_inline]] inline V splat(S x)
{
    if constexpr (isScalar<V>) {
        return static_cast<V>(x);
    } else {
        V v{};
        for (int l = 0; l < static_cast<int>(sizeof(V) / sizeof(v[0])); ++l)
            v[l] = x;
        return v;
    }
}

/// The same bits seen as another type of the same size.
template <class To, class From>
[[gnu::always_inline]] inline To cast(From x)
{
    return __builtin_bit_cast(To, x);
}

/// Lane by lane value conversion (rounds to nearest as the C++ cast does;
/// integer narrowing keeps the low bits, so a mask stays a mask).
template <class To, class From>
[[gnu::always_inline]] inline To convert(From x)
{
    if constexpr (isScalar<To>)
        return static_cast<To>(x);
    else
        return __builtin_convertvector(x, To);
}

/// A mask of D lanes as a mask of F lanes.
template <class L>
[[gnu::always_inline]] inline typename L::MF narrowMask(typename L::MD m)
{
    return convert<typename L::MF>(m);
}

/// m ? a : b, lane by lane.
template <class M, class V>
[[gnu::always_inline]] inline V select(M m, V a, V b)
{
    return m ? a : b;
}

template <class M>
[[gnu::always_inline]] inline M notMask(M m)
{
    if constexpr (std::is_same_v<M, bool>)
        return !m;
    else
        return ~m;
}

/// Whether every lane of m is set.
template <class M>
[[gnu::always_inline]] inline bool all(M m)
{
    if constexpr (std::is_same_v<M, bool>) {
        return m;
    } else if constexpr (sizeof(M) == 16) {
        return _mm_movemask_ps(cast<__m128>(m)) == 0xf; // four 32-bit lanes
    } else {
        struct Halves
        {
            I4 low, high;
        };
        const Halves h = cast<Halves>(m);
        return all(h.low & h.high);
    }
}

/// Whether any lane of m is set.
template <class M>
[[gnu::always_inline]] inline bool any(M m)
{
    if constexpr (std::is_same_v<M, bool>)
        return m;
    else
        return !all(notMask(m));
}

/// Whether x is finite, lane by lane (float lanes: exponent bits not all ones).
template <ScalarOrFloatLanes V>
[[gnu::always_inline]] inline auto isFinite(V x)
{
    if constexpr (isScalar<V>) {
        return static_cast<bool>(std::isfinite(x));
    } else {
        using U = std::conditional_t<std::is_same_v<V, F4>, U4, U8>;
        return (cast<U>(x) & 0x7f800000u) != 0x7f800000u;
    }
}

/// |x|, lane by lane (float lanes: the sign bit cleared, as std::abs does).
template <ScalarOrFloatLanes V>
[[gnu::always_inline]] inline V abs(V x)
{
    if constexpr (isScalar<V>) {
        return std::abs(x);
    } else {
        using U = std::conditional_t<std::is_same_v<V, F4>, U4, U8>;
        return cast<V>(cast<U>(x) & 0x7fffffffu);
    }
}

template <class V, class T, class Index, std::size_t... l>
[[gnu::always_inline]] inline V lookupLanes(const T* table, Index index, std::index_sequence<l...>)
{
    return V{table[index[l]]...};
}

/// table[index], lane by lane (built in registers: a vector assembled in
/// memory lane by lane would stall the load that reads it back whole).
template <class V, class T, class Index>
[[gnu::always_inline]] inline V lookup(const T* table, Index index)
{
    if constexpr (isScalar<Index>) {
        return table[index];
    } else {
        return lookupLanes<V>(table, index, std::make_index_sequence<sizeof(Index) / sizeof(index[0])>{});
    }
}

} // namespace lanes

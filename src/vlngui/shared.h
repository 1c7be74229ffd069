// Values that a setting thread (a listener, a meter on the audio thread, the
// editor) writes while the drawing threads read them, each always whole: a
// colour in one atomic word, a short text behind a sequence counter. Neither
// allocates, and a reader never makes a writer wait.
//
//     SharedColour bar{RGBA(40, 224, 59, 255)};
//     bar.store(colour);                 // any thread
//     RGBA c = bar.load();               // drawing thread
//
//     SharedText<9> text;
//     text.store("-6.00 dB");            // any thread
//     char buffer[9];
//     int length = text.load(buffer);    // drawing thread: the old or the new text
#pragma once

#include "framework/graphics/image.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>

/// An RGBA colour stored as one 32-bit atomic word.
class SharedColour
{
public:
    explicit SharedColour(RGBA c) noexcept : bits_(pack(c)) {}

    RGBA load() const noexcept { return unpack(bits_.load()); }
    void store(RGBA c) noexcept { bits_.store(pack(c)); }

private:
    static std::uint32_t pack(RGBA c) noexcept
    {
        return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16 | std::uint32_t(c.a) << 24;
    }
    static RGBA unpack(std::uint32_t v) noexcept
    {
        return RGBA(std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24));
    }

    std::atomic<std::uint32_t> bits_;
};

/// A text of at most `Capacity` characters, replaced whole by store() and read
/// whole by load(). Writers take turns (a writer spins only while another writer
/// stores); readers retry while a store is under way.
template <int Capacity>
class SharedText
{
public:
    /// Replaces the text by the first `Capacity` characters of `text`.
    void store(std::string_view text) noexcept
    {
        std::uint64_t packed[wordCount] = {};
        const std::size_t length = text.size() < std::size_t(Capacity) ? text.size() : std::size_t(Capacity);
        std::memcpy(packed, text.data(), length);

        unsigned s = sequence_.load();
        while ((s & 1u) || !sequence_.compare_exchange_weak(s, s + 1))
            s = sequence_.load();
        for (int i = 0; i < wordCount; ++i)
            words_[i].store(packed[i]);
        length_.store(static_cast<int>(length));
        sequence_.store(s + 2);
    }

    /// Copies the text into `out`, which has room for `Capacity` characters (no
    /// terminating zero is written), and returns its length.
    int load(char* out) const noexcept
    {
        std::uint64_t packed[wordCount];
        int length;
        for (;;) {
            const unsigned before = sequence_.load();
            if (before & 1u)
                continue;
            for (int i = 0; i < wordCount; ++i)
                packed[i] = words_[i].load();
            length = length_.load();
            if (sequence_.load() == before)
                break;
        }
        std::memcpy(out, packed, static_cast<std::size_t>(length));
        return length;
    }

private:
    static constexpr int wordCount = (Capacity + 7) / 8;

    std::atomic<unsigned>      sequence_{0}; // odd while a store is under way
    std::atomic<int>           length_{0};
    std::atomic<std::uint64_t> words_[wordCount]{};
};

/// A float truncated toward zero to an integer, for pixel positions computed
/// from caller-given values: not-a-number gives 0, and magnitudes beyond 2^24
/// (far outside any picture) saturate there instead of overflowing.
inline int truncToPixel(double v) noexcept
{
    constexpr double limit = 16777216.0;
    if (!(v == v))
        return 0;
    if (v > limit)
        return static_cast<int>(limit);
    if (v < -limit)
        return -static_cast<int>(limit);
    return static_cast<int>(v);
}

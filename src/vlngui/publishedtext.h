// PublishedText: a short text that one thread replaces while others read it,
// always whole. A new text is built aside by the writer and published into
// the one of two slots that readers are not directed to, then the slot index
// flips. A reader copies the current slot out and checks the slot's version:
// should a writer have reused that slot meanwhile (two publications during one
// read), the reader copies again. Readers never block writers and never see a
// half-written text; nothing allocates and no lock is taken.
//
//     PublishedText<256> text;
//     text.publish("-6 dB");                  // writer
//     char buffer[256];
//     std::string_view t = text.read(buffer); // reader
//
// Writers must be serialised by the caller (one writer at a time); any number
// of threads may read. Every byte lives in an atomic word, so the scheme is free
// of data races in the language's sense, not only in practice.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <std::size_t capacity>
class PublishedText
{
    static_assert(capacity % 8 == 0 && capacity >= 8, "the slots hold whole 8-byte words");

public:
    /// Texts longer than capacity - 1 characters are cut.
    void publish(std::string_view text) noexcept
    {
        const int   target = 1 - current_.load(std::memory_order_relaxed);
        Slot&       slot   = slots_[target];
        std::uint64_t words[wordCount] = {};
        const std::size_t length = std::min(text.size(), capacity - 1);
        std::memcpy(words, text.data(), length);

        const std::uint32_t version = slot.version.load(std::memory_order_relaxed);
        slot.version.store(version + 1, std::memory_order_relaxed); // odd: being written
        // Release stores: a reader that sees any new byte also sees the odd version.
        for (std::size_t i = 0; i < wordCount; ++i)
            slot.words[i].store(words[i], std::memory_order_release);
        slot.length.store(static_cast<std::uint32_t>(length), std::memory_order_release);
        slot.version.store(version + 2, std::memory_order_release);
        current_.store(target, std::memory_order_release);
    }

    /// Copies the current text into `buffer`, zero-terminated, and returns a view of it.
    std::string_view read(char (&buffer)[capacity]) const noexcept
    {
        std::uint64_t words[wordCount];
        std::uint32_t length;
        for (;;) {
            const Slot&         slot   = slots_[current_.load(std::memory_order_acquire)];
            const std::uint32_t before = slot.version.load(std::memory_order_acquire);
            if (before & 1u)
                continue; // the writer came round to this slot again; follow the index
            // Acquire loads: having read a byte of a newer text, the check below sees its version.
            for (std::size_t i = 0; i < wordCount; ++i)
                words[i] = slot.words[i].load(std::memory_order_acquire);
            length = slot.length.load(std::memory_order_acquire);
            if (slot.version.load(std::memory_order_relaxed) == before)
                break;
        }
        std::memcpy(buffer, words, capacity);
        length = std::min<std::uint32_t>(length, capacity - 1);
        buffer[length] = '\0';
        return std::string_view(buffer, length);
    }

private:
    static constexpr std::size_t wordCount = capacity / 8;

    struct Slot
    {
        std::atomic<std::uint32_t> version{0}; // odd while a text is being written
        std::atomic<std::uint32_t> length{0};
        std::atomic<std::uint64_t> words[wordCount] = {};
    };

    Slot             slots_[2];
    std::atomic<int> current_{0};
};

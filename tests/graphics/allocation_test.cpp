// Drawing that has been done once allocates nothing when it is done again. The
// heap's in-use figures from the C library must not move, and no C++ allocation
// may happen, while a warm canvas fills, a sector and a rectangle are drawn and
// a cached text is drawn again. The count itself sees every form of operator
// new, each once, and each pair of new and delete a program may use frees what
// it took.
#include "framework/graphics/canvas.h"
#include "framework/graphics/font.h"
#include "framework/graphics/rectfill.h"
#include "framework/graphics/sector.h"
#include "pixels.h"
#include "support/countingallocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace {

void drawScene(Canvas& canvas, ImageRef image, Font& font)
{
    canvas.initialize(image);
    canvas.translate(-3, -2);
    CanvasGradient* g = canvas.createLinearGradient(0, 0, 0, 200);
    g->addColorStop(0, RGBA(82, 95, 215, 255));
    g->addColorStop(1, RGBA(49, 57, 129, 255));
    canvas.fillStyle(g);
    canvas.beginPath();
    canvas.moveTo(10, 10);
    canvas.lineTo(290, 30);
    canvas.quadraticCurveTo(150, 250, 20, 190);
    canvas.fill();
    canvas.fillStyle(RGBA(250, 250, 250, 255));
    canvas.beginPath();
    for (int i = 0; i < 40; ++i) {
        canvas.moveTo(5.0f + 7 * i, 5);
        canvas.lineTo(8.0f + 7 * i, 195);
        canvas.lineTo(4.0f + 7 * i, 195);
    }
    canvas.fill();
    aaFillSector(image, 150, 100, 40, 48, 2.3f, 7.0f, RGBA(255, 101, 101, 255));
    aaFillRectFloat(image, 10.5f, 10.5f, 200.25f, 60.75f, RGBA(0, 0, 0, 255), 0.5f);
    fillText(image, font, "-24 dB", 19, 0.5f, RGBA(233, 233, 233, 255), 150, 100, HorizontalAlignment::center,
             VerticalAlignment::center);
}

struct alignas(64) Wide
{
    char bytes[64];
};

} // namespace

// Each row allocates once through one form and frees through the delete that a
// program pairs with it (the test framework's own pair is a nothrow new freed by a
// plain delete). The pointer passes through a volatile so that the compiler keeps
// both calls. Under AddressSanitizer a form the header left to the runtime shows
// up as a mismatch against free.
TEST(CountingAllocator, CountsEveryFormOnceAndFreesItWithItsPair)
{
    constexpr std::align_val_t page{4096};
    struct Form
    {
        const char* name;
        std::size_t alignment;
        void* (*allocate)();
        void (*free)(void*);
    };
    const Form forms[] = {
        {"new, delete", alignof(int), []() -> void* { return new int(1); },
         [](void* p) { delete static_cast<int*>(p); }},
        {"new[], delete[]", alignof(int), []() -> void* { return new int[3]; },
         [](void* p) { delete[] static_cast<int*>(p); }},
        {"nothrow new, delete", alignof(int), []() -> void* { return new (std::nothrow) int(1); },
         [](void* p) { delete static_cast<int*>(p); }},
        {"nothrow new[], delete[]", alignof(int), []() -> void* { return new (std::nothrow) int[3]; },
         [](void* p) { delete[] static_cast<int*>(p); }},
        {"aligned new, sized aligned delete", alignof(Wide), []() -> void* { return new Wide; },
         [](void* p) { delete static_cast<Wide*>(p); }},
        {"aligned new[], aligned delete[]", alignof(Wide), []() -> void* { return new Wide[3]; },
         [](void* p) { delete[] static_cast<Wide*>(p); }},
        {"nothrow aligned new, sized aligned delete", alignof(Wide), []() -> void* { return new (std::nothrow) Wide; },
         [](void* p) { delete static_cast<Wide*>(p); }},
        {"nothrow aligned new[], aligned delete[]", alignof(Wide),
         []() -> void* { return new (std::nothrow) Wide[3]; }, [](void* p) { delete[] static_cast<Wide*>(p); }},
        {"operator new, sized delete", alignof(std::max_align_t), [] { return ::operator new(24); },
         [](void* p) { ::operator delete(p, 24); }},
        {"operator new[] of nothing, nothrow delete[]", alignof(std::max_align_t), [] { return ::operator new[](0); },
         [](void* p) { ::operator delete[](p, std::nothrow); }},
        {"page-aligned operator new of 100 bytes, aligned delete", std::size_t(page),
         [] { return ::operator new(100, page); }, [](void* p) { ::operator delete(p, page); }},
        {"page-aligned nothrow operator new[], nothrow aligned delete[]", std::size_t(page),
         [] { return ::operator new[](5000, page, std::nothrow); },
         [](void* p) { ::operator delete[](p, page, std::nothrow); }},
        {"page-aligned operator new[], sized aligned delete[]", std::size_t(page),
         [] { return ::operator new[](8, page); }, [](void* p) { ::operator delete[](p, 8, page); }},
    };
    for (const Form& form : forms) {
        const long   before = HeapUse::now().cxx;
        void* volatile p    = form.allocate();
        EXPECT_EQ(HeapUse::now().cxx - before, 1) << form.name;
        ASSERT_NE(p, nullptr) << form.name;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % form.alignment, 0u) << form.name;
        form.free(p);
    }
}

TEST(DrawingAllocations, NothingIsAllocatedOnceWarm)
{
    std::ifstream     in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << "the test font is missing";
    Font       font(bytes.data(), bytes.size());
    OwnedImage image(300, 200);
    Canvas     canvas;

    drawScene(canvas, image.toRef(), font); // warms the canvas's buffers and the glyph cache
    const HeapUse before = HeapUse::now();
    for (int i = 0; i < 5; ++i)
        drawScene(canvas, image.toRef(), font);
    const HeapUse after = HeapUse::now();
    EXPECT_EQ(after.cxx, before.cxx) << "C++ allocations while drawing warm";
    EXPECT_EQ(after.inUse, before.inUse) << "heap bytes in use changed while drawing warm";
    EXPECT_EQ(after.mapped, before.mapped) << "mapped heap blocks changed while drawing warm";
}

/*
 * OwnedImage owns one zero-filled block of tightly packed RGBA. loadOwnedImage decodes with
 * stb_image into such a block, and stb's buffers use the same allocators.
 */
#include "framework/graphics/image.h"

#include "framework/core/memory.h"

#include <cstring>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
// stb's buffers come from the framework's allocators, and stbi_image_free releases them with
// std::free.
#define STBI_MALLOC(sz) mallocOrDie(sz)
#define STBI_REALLOC(p, newsz) reallocOrDie(p, newsz)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

OwnedImage::OwnedImage(int width, int height) { size(width, height); }

OwnedImage::~OwnedImage() { std::free(pixels_); }

void OwnedImage::size(int width, int height)
{
    // Old pixels are discarded, not kept, and negative sizes become 0.
    std::free(pixels_);
    pixels_ = nullptr;
    w_ = width > 0 ? width : 0;
    h_ = height > 0 ? height : 0;
    const std::size_t bytes = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * sizeof(RGBA);
    pixels_ = static_cast<RGBA*>(mallocOrDie(bytes));
    std::memset(static_cast<void*>(pixels_), 0, bytes);
}

OwnedImage* loadOwnedImage(const void* bytes, std::size_t size)
{
    // stb takes an int length, so larger inputs are refused.
    if (!bytes || size == 0 || size > 0x7fffffff)
        return nullptr;
    int w = 0, h = 0, components = 0;
    // Requesting 4 channels yields w × h × 4 bytes whatever the source holds, matching the packed
    // RGBA rows for a single memcpy.
    stbi_uc* decoded = stbi_load_from_memory(static_cast<const stbi_uc*>(bytes), static_cast<int>(size), &w, &h,
                                             &components, 4);
    if (!decoded)
        return nullptr;
    auto* image = mallocNew<OwnedImage>(w, h);
    std::memcpy(static_cast<void*>(image->toRef().pixels), decoded, static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(decoded);
    return image;
}

/*
 * Converts the image into a packed three-byte RGB buffer, dropping each pixel's alpha.
 * stb_image_write then encodes that buffer as a PNG at the given path.
 */
#include "framework/graphics/pngfile.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

bool writePngFile(const char* path, const ImageRef& image)
{
    // A zero or negative size writes nothing and returns false.
    if (image.w <= 0 || image.h <= 0)
        return false;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image.w) * static_cast<std::size_t>(image.h) * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            const RGBA p = image.pixel(x, y);
            *out++ = p.r;
            *out++ = p.g;
            *out++ = p.b;
        }
    return stbi_write_png(path, image.w, image.h, 3, rgb.data(), image.w * 3) != 0;
}

/*
 * Looks up the named embedded bytes, decodes them into an image, and on failure prints one line
 * and aborts.
 */
#include "embeddedpicture.h"

#include "resources/embedded.h"

#include <cstdio>
#include <cstdlib>

OwnedImage* loadEmbeddedPicture(std::string_view name)
{
    const std::span<const std::uint8_t> bytes = embeddedResource(name);
    if (OwnedImage* picture = loadOwnedImage(bytes.data(), bytes.size()))
        return picture;
    // The %.*s form prints exactly name.size() characters, because a string_view need not end in a
    // terminator.
    std::fprintf(stderr, "embedded picture \"%.*s\" cannot be decoded\n", static_cast<int>(name.size()),
                 name.data());
    std::abort();
}

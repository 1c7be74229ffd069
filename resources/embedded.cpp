#include "resources/embedded.h"

#include <cstddef>

// Filled by the source that the build generates from the resource files.
extern const EmbeddedResource embeddedResourceTable[];
extern const std::size_t      embeddedResourceCount;

std::span<const EmbeddedResource> embeddedResources()
{
    return {embeddedResourceTable, embeddedResourceCount};
}

std::span<const std::uint8_t> embeddedResource(std::string_view name)
{
    for (const EmbeddedResource& resource : embeddedResources())
        if (resource.name == name)
            return resource.bytes;
    return {};
}

#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace Vantrel::Utilities::Resources {

/// A file of resources/ as the build stores it in the library.
struct EmbeddedResource {
    std::string_view id;
    std::span<const unsigned char> zlibStream;
    std::size_t inflatedSize;
};

/// One for each row of resources/index.txt; scripts/embed-resources writes the definition.
std::span<const EmbeddedResource> embeddedResources();

} // namespace Vantrel::Utilities::Resources

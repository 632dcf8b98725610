#pragma once

#include <cstddef>
#include <vector>

namespace Kiv::XML {

/// One schema, held in memory by its producer for the whole process.
struct XMLSchemaDescriptor {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    const wchar_t* targetNamespace = nullptr;
    const wchar_t* location = nullptr; ///< The name under which other schemas import this one.
    const wchar_t* prefix = nullptr;   ///< The prefix that written documents bind to the namespace.
};

/// The schemas of one kind of document: its own first, then those that it imports.
using XMLSchemaDescriptors = std::vector<XMLSchemaDescriptor>;

} // namespace Kiv::XML

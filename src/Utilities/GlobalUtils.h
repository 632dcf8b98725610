#pragma once

#include <Vantrel/ModulePath.h>

#include <cstddef>
#include <string>

namespace Vantrel::Utilities::GlobalUtils {

/// Gives the bytes of a resource of resources/index.txt, which stay valid until the process ends.
/// An unknown id gives false, a null pointer and a size of 0.
bool loadXPlatResource(const std::string& id, const unsigned char*& data, std::size_t& size);

} // namespace Vantrel::Utilities::GlobalUtils

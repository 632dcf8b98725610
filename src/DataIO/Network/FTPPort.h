#pragma once

#include <cstdint>

namespace Vantrel::DataIO {

/// In place of a port: the one that the URL names, or else the protocol's default.
constexpr std::uint32_t portOfUrl = 0xFFFFFFFF;

} // namespace Vantrel::DataIO

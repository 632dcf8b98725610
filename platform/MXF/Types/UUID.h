#pragma once

#include "platform/MXF/Types/Identifier.h"

#include <string_view>

namespace MXF::SDK::Types {

/// A 16-byte unique identifier (RFC 4122), in network byte order.
class UUID : public Identifier<UUID, 16> {
public:
    using Identifier::Identifier;
    static constexpr std::wstring_view urnPrefix = L"urn:uuid:";
};

} // namespace MXF::SDK::Types

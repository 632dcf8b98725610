#pragma once

#include "platform/MXF/Types/Identifier.h"

#include <string_view>

namespace MXF::SDK::Types {

/// A basic unique material identifier (ST 330): the identity of a package.
class UMID32 : public Identifier<UMID32, 32> {
public:
    using Identifier::Identifier;
    static constexpr std::wstring_view urnPrefix = L"urn:smpte:umid:";
};

} // namespace MXF::SDK::Types

namespace MXF::SDK::Metadata::Structural::DistiguishedValue {

constexpr Types::UMID32 nullUMID32()
{
    return {};
}

} // namespace MXF::SDK::Metadata::Structural::DistiguishedValue

#pragma once

#include "platform/MXF/Types/Identifier.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace MXF::SDK::Types {

/// A 16-byte SMPTE label or key (ST 298). `==` compares every byte, the registry version included.
class UniversalLabel : public Identifier<UniversalLabel, 16> {
public:
    using Identifier::Identifier;
    static constexpr std::wstring_view urnPrefix = L"urn:smpte:ul:";
    static constexpr std::size_t versionByte = 7;

    static constexpr std::size_t serializedSize() { return size(); }
};

/// True when the label and the reference agree in every bit that is set in the mask.
constexpr bool compareMasked(const UniversalLabel& label, const UniversalLabel& reference, const UniversalLabel& mask)
{
    for (std::size_t i = 0; i < UniversalLabel::size(); ++i) {
        if ((label[i] ^ reference[i]) & mask[i])
            return false;
    }
    return true;
}

/// True when the first `length` bytes agree, leaving aside the registry version, as ST 336 asks of decoders.
constexpr bool equalIgnoringVersion(const UniversalLabel& label, const UniversalLabel& reference,
                                    std::size_t length = UniversalLabel::size())
{
    for (std::size_t i = 0; i < length; ++i) {
        if (i != UniversalLabel::versionByte && label[i] != reference[i])
            return false;
    }
    return true;
}

inline namespace Literals {

/// A label from 32 hexadecimal digits with any points between them: "060e2b34.04010101.0d010201.01010900"_ul.
/// A wrong text does not compile.
consteval UniversalLabel operator""_ul(const char* text, std::size_t length)
{
    constexpr std::string_view hexDigits = "0123456789abcdef";
    UniversalLabel label;
    std::size_t digits = 0;
    for (const char character : std::string_view(text, length)) {
        if (character == '.')
            continue;
        const std::size_t value = hexDigits.find(character >= 'A' && character <= 'F' ? character + 32 : character);
        if (value == hexDigits.npos)
            throw "not a hexadecimal digit";
        std::uint8_t& byte = label[digits++ / 2];
        byte = static_cast<std::uint8_t>(byte << 4 | value);
    }
    if (digits != 2 * UniversalLabel::size())
        throw "a label has 32 digits";
    return label;
}

} // namespace Literals
} // namespace MXF::SDK::Types

namespace MXF::SDK {
using namespace Types::Literals;
}

namespace MXF::SDK::Metadata::Structural::StructuralMetadataULs {

constexpr Types::UniversalLabel null()
{
    return {};
}

} // namespace MXF::SDK::Metadata::Structural::StructuralMetadataULs

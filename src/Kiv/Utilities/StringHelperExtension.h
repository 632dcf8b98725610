/*
 * Plugs MXF identifiers, data streams and product versions into the general string conversions by
 * specialising `toStringImpl` and `fromStringImpl`. Concepts pick the specialisation where several
 * types share one text form. Output is made in wide characters only; parsing hands its text to the
 * `Detail` parsers for either supported character type. Versions can be written but have no parser
 * here.
 */
#pragma once

// The text forms of identifiers and versions, for `StringHelper::toString` and `StringHelper::fromString`.

#include "Kiv/Utilities/StringHelper.h"
#include "platform/MXF/Types/DataStream.h"
#include "platform/MXF/Types/UMID32.h"
#include "platform/MXF/Types/UUID.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <concepts>
#include <string>

namespace Kiv::Utilities {

namespace Detail {

/// These throw `InvalidFormat` for a character that does not belong, and `InvalidCast` for a wrong number of bytes.
template <class CharT>
MXF::SDK::Types::UUID parseUUID(const CharT* text, std::size_t length);
template <class CharT>
MXF::SDK::Types::UMID32 parseUMID32(const CharT* text, std::size_t length);
template <class CharT>
MXF::SDK::Types::DataStream parseDataStream(const CharT* text, std::size_t length);

} // namespace Detail

template <class T>
concept SixteenByteIdentifier =
    std::same_as<T, MXF::SDK::Types::UUID> || std::same_as<T, MXF::SDK::Types::UniversalLabel>;

/// The MXF layer's product version has accessors; the public one has fields.
template <class T>
concept VersionWithAccessors = std::is_member_function_pointer_v<decltype(&T::releaseVersion)>;
// The address of a member function and that of a field have different kinds of pointer type, so a
// version type meets at most one of these two concepts and the specialisations below cannot become
// ambiguous.
template <class T>
concept VersionWithFields = std::is_member_object_pointer_v<decltype(&T::releaseVersion)>;

/// Hexadecimal pairs joined by ".".
template <SixteenByteIdentifier T>
struct StringHelper::impl::toStringImpl<wchar_t, T> {
    static std::wstring convert(const T& value) { return value.toString(); }
};

/// Hexadecimal digits in groups of 26, 6, 16, 12 and 4, joined by "-".
template <>
struct StringHelper::impl::toStringImpl<wchar_t, MXF::SDK::Types::UMID32> {
    static std::wstring convert(const MXF::SDK::Types::UMID32& value)
    {
        return value.toString(MXF::SDK::Types::StringRepresentation::MobID);
    }
};

/// Hexadecimal pairs without separator.
template <>
struct StringHelper::impl::toStringImpl<wchar_t, MXF::SDK::Types::DataStream> {
    static std::wstring convert(const MXF::SDK::Types::DataStream& value)
    {
        return encodeHex(value.rawBuffer(), value.size());
    }
};

template <VersionWithAccessors T>
struct StringHelper::impl::toStringImpl<wchar_t, T> {
    static std::wstring convert(const T& version)
    {
        return KIV_TEXT(version.major() << L'.' << version.minor() << L'.' << version.patch() << L'.' << version.build()
                                        << L'.' << StringHelper::toString(version.releaseVersion()));
    }
};

template <VersionWithFields T>
struct StringHelper::impl::toStringImpl<wchar_t, T> {
    static std::wstring convert(const T& version)
    {
        // The binding takes the fields by position, so `T` must have exactly these five in this
        // order. Swapping two fields of the same type would still compile but change the text.
        const auto& [major, minor, patch, build, release] = version;
        return KIV_TEXT(major << L'.' << minor << L'.' << patch << L'.' << build << L'.'
                              << StringHelper::toString(release));
    }
};

template <class CharT, SixteenByteIdentifier T>
struct StringHelper::impl::fromStringImpl<CharT, T> {
    // Both types are parsed as a UUID and rebuilt from its bytes. A label with a wrong number of
    // bytes therefore fails with a message that speaks of a UUID buffer.
    static T convert(const CharT* text, std::size_t length) { return T(Detail::parseUUID(text, length).bytes()); }
};

template <class CharT>
struct StringHelper::impl::fromStringImpl<CharT, MXF::SDK::Types::UMID32> {
    static auto convert(const CharT* text, std::size_t length) { return Detail::parseUMID32(text, length); }
};

template <class CharT>
struct StringHelper::impl::fromStringImpl<CharT, MXF::SDK::Types::DataStream> {
    static auto convert(const CharT* text, std::size_t length) { return Detail::parseDataStream(text, length); }
};

} // namespace Kiv::Utilities

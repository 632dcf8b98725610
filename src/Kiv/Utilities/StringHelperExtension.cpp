/*
 * Decodes the hexadecimal text of UUIDs, UMIDs and data streams into their binary types. Both
 * identifier parsers go through one helper that demands an exact byte count, while a data stream
 * may have any length but zero. The templates are defined here rather than in the header, so
 * callers link to the instances at the end.
 */
#include "Kiv/Utilities/StringHelperExtension.h"

#include "Kiv/Assert.h"

namespace Kiv::Utilities::Detail {

using MXF::SDK::Types::DataStream;
using MXF::SDK::Types::UMID32;
using MXF::SDK::Types::UUID;

namespace {

template <class Identifier, class CharT>
Identifier parseIdentifier(const CharT* text, std::size_t length, const CharT* separators, const wchar_t* typeName)
{
    const DataIO::BufferHolder buffer = StringHelper::decodeHex(text, length, separators);
    // The constructor below gets a bare pointer and no length, so this check is what keeps it from
    // reading past a short buffer.
    if (buffer.size() != Identifier::size()) {
        KIV_THROW(InvalidCast, L"Failed to convert string '" << StringHelper::impl::widenUnits(text, length) << L"' to "
                                                             << typeName << L" buffer.");
    }
    return Identifier(buffer.ptr());
}

} // namespace

template <class CharT>
UUID parseUUID(const CharT* text, std::size_t length)
{
    constexpr CharT separators[] = {'.', 0};
    return parseIdentifier<UUID>(text, length, separators, L"UUID");
}

template <class CharT>
UMID32 parseUMID32(const CharT* text, std::size_t length)
{
    constexpr CharT separators[] = {'-', '.', 0};
    return parseIdentifier<UMID32>(text, length, separators, L"UMID32");
}

template <class CharT>
DataStream parseDataStream(const CharT* text, std::size_t length)
{
    const DataIO::BufferHolder buffer = StringHelper::decodeHex(text, length);
    KIV_ENFORCE(!buffer.empty(), InvalidCast, L"Failed to convert string to DataStream buffer.");
    return DataStream(std::span(buffer.ptr(), buffer.size()));
}

// Another character type needs its own lines here, or its callers will not link.
template UUID parseUUID(const char16_t*, std::size_t);
template UUID parseUUID(const wchar_t*, std::size_t);
template UMID32 parseUMID32(const char16_t*, std::size_t);
template UMID32 parseUMID32(const wchar_t*, std::size_t);
template DataStream parseDataStream(const char16_t*, std::size_t);
template DataStream parseDataStream(const wchar_t*, std::size_t);

} // namespace Kiv::Utilities::Detail

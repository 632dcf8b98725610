/*
 * Reads the kind of essence and its wrapping out of the bytes of an essence container label. A
 * label must first share the common prefix of the generic container labels; its mapping byte then
 * selects a row of a table, and the row's scheme says which later byte, if any, holds the
 * wrapping. A label outside that family gives Unknown for both. No state is kept between calls.
 */
#include "platform/MXF/Metadata/EssenceContainerLabels.h"

namespace MXF::SDK::GenericContainer::RP224UniversalLabels {
namespace {

constexpr std::size_t mappingByte = 13;
constexpr std::uint8_t lastRegisteredMapping = 0x26;

/// How the last two bytes of a label give the wrapping.
enum class Scheme { AlwaysFrame, Byte14, Byte15, Uncompressed, JPEG2000, PCM };

struct Mapping {
    std::uint8_t number;
    EssenceContainerKind kind;
    Scheme scheme;
};

using Kind = EssenceContainerKind;

constexpr Mapping mappings[] = {
    {0x01, Kind::D10, Scheme::AlwaysFrame},
    {0x02, Kind::DV, Scheme::Byte15},
    {0x03, Kind::D11, Scheme::AlwaysFrame},
    {0x04, Kind::MPEG_ES, Scheme::Byte15},
    {0x05, Kind::Uncompressed, Scheme::Uncompressed},
    {0x06, Kind::Wave, Scheme::PCM},
    {0x07, Kind::MPEG_PES, Scheme::Byte15},
    {0x08, Kind::MPEG_PS, Scheme::Byte15},
    {0x09, Kind::MPEG_TS, Scheme::Byte15},
    {0x0A, Kind::ALaw, Scheme::Byte14},
    {0x0B, Kind::Encrypted, Scheme::AlwaysFrame},
    {0x0C, Kind::JPEG2000, Scheme::JPEG2000},
    {0x0D, Kind::VBI, Scheme::AlwaysFrame},
    {0x0E, Kind::ANC, Scheme::AlwaysFrame},
    {0x0F, Kind::AVCNALUnits, Scheme::Byte15},
    {0x10, Kind::AVCByteStream, Scheme::Byte15},
    {0x11, Kind::VC3, Scheme::Byte14},
    {0x12, Kind::VC1, Scheme::Byte14},
    {0x16, Kind::AAC_ADIF, Scheme::Byte14},
    {0x17, Kind::AAC_ADTS, Scheme::Byte14},
    {0x18, Kind::AAC_LATM, Scheme::Byte14},
    {0x19, Kind::ACES, Scheme::Byte14},
    {0x1C, Kind::ProRes, Scheme::Byte14},
    {0x1E, Kind::QvxUncompressed, Scheme::Byte14},
    {0x7F, Kind::MultipleMappings, Scheme::AlwaysFrame},
};

Wrapping usualWrapping(unsigned code)
{
    // The position in the array is the code itself: 0 is Unknown, 1 Frame and 2 Clip, so the order
    // must stay. A code of 3 or more gives Custom.
    constexpr Wrapping wrappings[] = {Wrapping::Unknown, Wrapping::Frame, Wrapping::Clip};
    return code < std::size(wrappings) ? wrappings[code] : Wrapping::Custom;
}

/// ST 382 gives Wave and AES3 one mapping.
EssenceContainerInfo pcmInfo(std::uint8_t variant)
{
    // The variant decides the kind as well as the wrapping, so the kind in the table row is not
    // used here. An unlisted variant such as 0x05 gives Unknown for both.
    switch (variant) {
    case 0x01: return {Kind::Wave, Wrapping::Frame};
    case 0x02: return {Kind::Wave, Wrapping::Clip};
    case 0x03: return {Kind::AES3, Wrapping::Frame};
    case 0x04: return {Kind::AES3, Wrapping::Clip};
    case 0x08:
    case 0x0A: return {Kind::Wave, Wrapping::Custom};
    case 0x09:
    case 0x0B: return {Kind::AES3, Wrapping::Custom};
    default: return {};
    }
}

EssenceContainerInfo infoOf(const Mapping& mapping, std::uint8_t byte14, std::uint8_t byte15)
{
    // ST 422: these have one element for each edit unit, like the original frame wrapping.
    constexpr std::uint8_t firstPictureVariant = 0x04;
    switch (mapping.scheme) {
    case Scheme::Byte14: return {mapping.kind, usualWrapping(byte14)};
    case Scheme::Byte15: return {mapping.kind, usualWrapping(byte15)};
    // Only the remainder by 4 counts: 0x05 gives 1 and so Frame, 0x06 gives 2 and so Clip, and
    // 0x04 gives 0 and so Unknown.
    case Scheme::Uncompressed: return {mapping.kind, usualWrapping(byte15 % 4)};
    case Scheme::JPEG2000:
        return {mapping.kind, byte14 >= firstPictureVariant ? Wrapping::Frame : usualWrapping(byte14)};
    case Scheme::PCM: return pcmInfo(byte14);
    default: return {mapping.kind, Wrapping::Frame};
    }
}

} // namespace

EssenceContainerInfo essenceContainerInfo(const Types::UniversalLabel& label)
{
    if (!Types::equalIgnoringVersion(label, multipleMappings, mappingByte))
        return {};
    for (const Mapping& mapping : mappings) {
        if (mapping.number == label[mappingByte])
            return infoOf(mapping, label[14], label[15]);
    }
    // The table has been searched by now, which matters for 0x7F: it lies above this range but has
    // a row. A number such as 0x13 has no row and becomes Other, while 0 and 0x27 become Unknown;
    // the wrapping stays Unknown in either case.
    const bool isRegistered = label[mappingByte] != 0 && label[mappingByte] <= lastRegisteredMapping;
    return {isRegistered ? Kind::Other : Kind::Unknown};
}

} // namespace MXF::SDK::GenericContainer::RP224UniversalLabels

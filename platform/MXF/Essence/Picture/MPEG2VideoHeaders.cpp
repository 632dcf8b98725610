/*
 * Decodes MPEG-2 video headers from a bit reader into plain structs, taking the fields in stream
 * order, so one wrong width would shift every later field. A sequence is built in steps:
 * `readHeader` resets the struct and stores the base values, then the extension readers widen or
 * scale them in place. `sequenceAtStartOf` runs the header and extension steps over a span of
 * bytes and gives nothing if they do not fit.
 */
#include "platform/MXF/Essence/Picture/MPEG2VideoHeaders.h"

#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>

namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video {
namespace {

using Templates::Rational32;

// Both tables have 16 entries so that a four-bit code cannot index past them; codes without a
// listed value give 0, which callers treat as not stated.
constexpr Rational32 aspectRatios[16] = {0, 0, {4, 3}, {16, 9}, {221, 100}};
constexpr Rational32 frameRates[16] = {0, {24000, 1001}, 24, 25, {30000, 1001}, 30, 50, {60000, 1001}, 60};
constexpr std::uint64_t bitRateUnit = 400;
constexpr unsigned markerBit = 1;

} // namespace

void Sequence::readHeader(DataIO::BitReader& reader)
{
    *this = {};
    width = reader.readBits(12);
    height = reader.readBits(12);
    aspectRatio = aspectRatios[reader.readBits(4)];
    frameRate = frameRates[reader.readBits(4)];
    // The low 18 bits of the rate in units of 400 bits a second, so 125000 gives 50,000,000.
    bitRate = bitRateUnit * reader.readBits(18);
}

void Sequence::readExtension(DataIO::BitReader& reader)
{
    profileAndLevel = reader.readBits(8);
    progressive = reader.readFlag();
    chromaFormat = reader.readBits(2);
    // These two bits sit above the header's twelve, so `readHeader` must have run first: a header
    // width of 0 with 1 here makes 4096.
    width |= reader.readBits(2) << 12;
    height |= reader.readBits(2) << 12;
    bitRate += bitRateUnit * (reader.readBits(12) << 18);
    reader.skipBits(markerBit + 8); // vbv_buffer_size_extension
    lowDelay = reader.readFlag();
    // Scales the rate from the header, so 30000/1001 with a stored 1 and 0 becomes 60000/1001. A
    // second call without a new `readHeader` would scale it again.
    frameRate *= static_cast<int>(reader.readBits(2)) + 1;
    frameRate /= static_cast<int>(reader.readBits(5)) + 1;
}

void Sequence::readDisplayExtension(DataIO::BitReader& reader)
{
    reader.skipBits(3); // video_format
    if (reader.readFlag()) {
        color.primaries = reader.readBits(8);
        color.transfer = reader.readBits(8);
        color.matrix = reader.readBits(8);
    }
}

GroupHeader GroupHeader::read(DataIO::BitReader& reader)
{
    GroupHeader group;
    group.dropFrame = reader.readFlag();
    group.timeCode.hours = reader.readBits(5);
    group.timeCode.minutes = reader.readBits(6);
    reader.skipBits(markerBit);
    group.timeCode.seconds = reader.readBits(6);
    group.timeCode.frames = reader.readBits(6);
    group.closed = reader.readFlag();
    return group;
}

void PictureHeader::readHeader(DataIO::BitReader& reader)
{
    *this = {};
    reader.skipBits(10); // temporal_reference
    codingType = reader.readBits(3);
}

void PictureHeader::readCodingExtension(DataIO::BitReader& reader)
{
    reader.skipBits(16 + 2); // f_code, intra_dc_precision
    structure = reader.readBits(2);
    // The flag stands on the left so that its bit is consumed even for a lone top field, which
    // counts as top first whatever the flag says.
    topFieldFirst = reader.readFlag() || structure == TopField;
    reader.skipBits(7); // From frame_pred_frame_dct to chroma_420_type.
    progressiveFrame = reader.readFlag();
}

std::optional<std::uint8_t> readActiveFormat(DataIO::BitSliceReader& reader)
{
    constexpr std::uint64_t size = 6;
    constexpr std::uint8_t activeFormatFlag = 0x40;
    // Four bytes of identifier, one of flags and one of format make the six; checking the size
    // first keeps the reads within the data.
    if (reader.cachedSize() < size || reader.readBits(32) != DataIO::fourCC("DTG1") ||
        !(reader.readBits(8) & activeFormatFlag))
        return std::nullopt;
    return reader.readBits(8) & 0x0F;
}

std::optional<Sequence> sequenceAtStartOf(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint8_t prefix[] = {0x00, 0x00, 0x01};
    const auto startsWith = [&](std::size_t at, std::uint8_t code) {
        return bytes.size() >= at + 4 && std::equal(std::begin(prefix), std::end(prefix), bytes.begin() + at) &&
               bytes[at + 3] == code;
    };
    if (!startsWith(0, SequenceHeaderCode))
        return std::nullopt;
    try {
        Sequence sequence;
        DataIO::MemoryBitReader header(bytes.subspan(4));
        sequence.readHeader(header);
        // The header's quantiser matrices, if any, end before the next start code.
        for (std::size_t at = 4; at + 4 < bytes.size(); ++at) {
            if (!std::equal(std::begin(prefix), std::end(prefix), bytes.begin() + at))
                continue;
            if (startsWith(at, ExtensionStartCode)) {
                DataIO::MemoryBitReader extension(bytes.subspan(at + 4));
                if (extension.readBits(4) == SequenceExtension)
                    sequence.readExtension(extension);
            }
            // Only the first start code after the header counts. If it is not a sequence
            // extension, the sequence keeps its header values.
            break;
        }
        return sequence;
    } catch (const Exceptions::InvalidLength&) {
        // An extension cut short also ends here, so no half-extended sequence gets out.
        return std::nullopt;
    }
}

} // namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video

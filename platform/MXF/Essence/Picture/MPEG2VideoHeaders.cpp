#include "platform/MXF/Essence/Picture/MPEG2VideoHeaders.h"

namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video {
namespace {

using Templates::Rational32;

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
    bitRate = bitRateUnit * reader.readBits(18);
}

void Sequence::readExtension(DataIO::BitReader& reader)
{
    profileAndLevel = reader.readBits(8);
    progressive = reader.readFlag();
    chromaFormat = reader.readBits(2);
    width |= reader.readBits(2) << 12;
    height |= reader.readBits(2) << 12;
    bitRate += bitRateUnit * (reader.readBits(12) << 18);
    reader.skipBits(markerBit + 8); // vbv_buffer_size_extension
    lowDelay = reader.readFlag();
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
    topFieldFirst = reader.readFlag() || structure == TopField;
    reader.skipBits(7); // From frame_pred_frame_dct to chroma_420_type.
    progressiveFrame = reader.readFlag();
}

std::optional<std::uint8_t> readActiveFormat(DataIO::BitSliceReader& reader)
{
    constexpr std::uint64_t size = 6;
    constexpr std::uint8_t activeFormatFlag = 0x40;
    if (reader.cachedSize() < size || reader.readBits(32) != DataIO::fourCC("DTG1") ||
        !(reader.readBits(8) & activeFormatFlag))
        return std::nullopt;
    return reader.readBits(8) & 0x0F;
}

} // namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video

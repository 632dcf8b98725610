/*
 * Parses VC-3 frames into a size and a picture format for the framed analyser it extends. Fixed
 * header fields are decoded first, then the compression ID selects a table entry that supplies or
 * overrides what the header says. The frame size follows from that entry, except for
 * resolution-independent frames with a variable bit rate or alpha, whose end is found by searching
 * for the next matching header. The size of a constant stream is remembered for the edit unit
 * size.
 */
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Essence/Picture/VC3Compression.h"

#include <algorithm>
#include <string>
#include <utility>

namespace MXF::SDK::GenericContainer::VC3 {
namespace {

// The last field read is the byte after the four-byte compression ID: 0x28 + 4 + 1 = 0x2D.
constexpr std::uint64_t parsedHeaderSize = 0x2D;
constexpr std::uint64_t minimumHeaderSize = 0x280;
constexpr std::size_t compressionIDOffset = 0x28;

/// ST 2019-1, 7.2.
struct Header {
    // Needs at least `parsedHeaderSize` bytes. All fields are filled even when the prefix does not
    // match, so `hasPrefix` must be checked before the others mean anything.
    explicit Header(std::span<const std::uint8_t> bytes)
    {
        DataIO::ByteReader reader(bytes);
        const std::uint32_t headerSize = reader.u32();
        const std::uint8_t version = reader.u8();
        hasPrefix = headerSize >= minimumHeaderSize && headerSize <= 0xFFFF && version >= 1 && version <= 3;
        const std::uint8_t codingControl = reader.u8();
        variableBitRate = codingControl & 0x10;
        fieldCoded = codingControl & 0x02;
        hasAlpha = reader.seek(7).u8() & 0x01;
        activeLines = reader.seek(0x18).u16();
        samplesPerLine = reader.u16();
        // The top three bits step by two: 1 gives 8 bits, 2 gives 10 and 3 gives 12. Other codes
        // give depths outside 8 to 12, which `parseFrame` rejects when it validates.
        depth = 6 + 2 * (reader.seek(0x21).u8() >> 5);
        compressionID = reader.seek(compressionIDOffset).u32();
        const std::uint8_t formatControl = reader.u8();
        subsampling = formatControl >> 5 & 3;
        colorVolume = formatControl >> 1 & 3;
        rgbRules = formatControl & 0x01;
    }

    bool hasPrefix, variableBitRate, fieldCoded, hasAlpha, rgbRules;
    std::uint16_t activeLines, samplesPerLine;
    std::uint8_t depth, subsampling, colorVolume;
    std::uint32_t compressionID;
};

PictureFormat formatOf(const Header& header, const Compression& compression)
{
    constexpr unsigned chromaFormats[] = {2, 1, 3, 3};
    constexpr PictureFormat::Color colorVolumes[] = {{1, 1, 1}, {9, 14, 9}, {9, 14, 10}, {}};

    PictureFormat format;
    format.width = header.samplesPerLine;
    // A field-coded header counts the lines of one field, so 540 becomes a height of 1080.
    format.height = header.activeLines * (header.fieldCoded ? 2 : 1);
    // For a fixed-raster ID the table's height replaces the header's, while the width still comes
    // from the header.
    if (!compression.isResolutionIndependent()) {
        format.height = compression.height;
        format.aspectRatio = {16, 9};
    }
    if (compression.interlaced || header.fieldCoded)
        format.scan = PictureFormat::Scan::TopFieldFirst;
    format.depth = header.depth;
    format.alphaDepth = header.hasAlpha ? header.depth : 0;
    format.setChromaFormat(compression.id == rgbHDCompressionID ? 3 : chromaFormats[header.subsampling]);
    format.color = colorVolumes[header.colorVolume];
    // The ID's distance from 1234 becomes the second byte of the label's last word: 1235 gives
    // 0x71010000.
    format.coding = pictureCodingLabel(compression.labelVersion, 0x71000000 | (compression.id - 1234) << 16);
    return format;
}

} // namespace

std::optional<std::uint32_t> compressionIDOf(std::span<const std::uint8_t> frame)
{
    if (frame.size() < parsedHeaderSize)
        return std::nullopt;
    const Header header(frame);
    return header.hasPrefix ? std::optional(header.compressionID) : std::nullopt;
}

VC3EssenceAnalyzer::VC3EssenceAnalyzer(DataIO::SliceSource_ptr source, const Templates::Rational32& rate)
    : FramedAnalyzer(std::move(source), "VC-3")
{
    editRate(rate);
}

Mapping VC3EssenceAnalyzer::mapping() const
{
    return {containerLabel(0x0A, 0x11, 0x01), ItemType::Picture, 0x0C};
}

FramedAnalyzer::Frame VC3EssenceAnalyzer::parseFrame()
{
    const DataIO::Slice bytes = look(0, parsedHeaderSize);
    const Header header(bytes.bytes());
    if (!header.hasPrefix)
        reject("the header prefix is missing");
    const Compression* compression = findCompression(header.compressionID);
    if (!compression)
        reject("the compression ID " + std::to_string(header.compressionID) + " is unknown");
    // Without validation an odd depth passes through into the format.
    if (validates() && (header.depth < 8 || header.depth > 12))
        reject("the sample depth is unknown");

    PictureFormat format = formatOf(header, *compression);
    // The caller's choice in `rgb` wins over both the header flag and the compression ID, but has
    // no effect on subsampled pictures.
    if (format.horizontalSubsampling == 1 && m_rgb.value_or(header.rgbRules || compression->id == rgbHDCompressionID))
        format.components = PictureFormat::Components::RGB;

    if (compression->isResolutionIndependent() && (header.variableBitRate || header.hasAlpha))
        return {distanceToNextFrame(bytes), format};
    const std::uint64_t size = compression->frameSize(format.width, format.height);
    // Stays 0 when the sizes vary, because that path has returned already.
    if (!hasFormat())
        m_constantSize = static_cast<std::uint32_t>(size);
    return {size, format};
}

// Gives the bytes from this frame's start to the next frame's, or all that is cached if no further
// header is found.
std::uint64_t VC3EssenceAnalyzer::distanceToNextFrame(const DataIO::Slice& header)
{
    const auto prefix = DataIO::ByteReader(header.bytes()).readLittleEndian<std::uint32_t>();
    const Header current(header.bytes());
    // Starting past the smallest possible header keeps the search from hitting this frame's own
    // prefix.
    std::uint64_t from = minimumHeaderSize;
    // A field-coded frame has a second header of its own.
    for (int headersToPass = current.fieldCoded ? 1 : 0;;) {
        const std::optional<std::uint64_t> hit = find(from, prefix, 0xFFFFFFFF);
        if (!hit || endsBefore(*hit + parsedHeaderSize))
            return m_reader.cachedSize();
        const Header next(look(*hit, parsedHeaderSize).bytes());
        // The count goes down only after the prefix and ID have matched, so chance hits in coded
        // data do not use it up. A field-coded frame passes its second header at count 1 and
        // returns the next match at 0.
        if (next.hasPrefix && next.compressionID == current.compressionID && headersToPass-- == 0)
            return *hit;
        // Moves on by a single byte, so that a match overlapping a false one is still found.
        from = *hit + 1;
    }
}

} // namespace MXF::SDK::GenericContainer::VC3

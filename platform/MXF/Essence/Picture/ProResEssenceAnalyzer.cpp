/*
 * Describes each ProRes frame from its first 28 bytes, which give its size, raster, scan, rates,
 * colour and alpha. The fields are read strictly in sequence from one reader, and small codes
 * become values through the tables below. Component depth comes from the constructor instead, and
 * the coding label follows from the chroma format alone.
 */
#include "platform/MXF/Essence/Picture/ProResEssenceAnalyzer.h"

#include "platform/MXF/DataIO/ByteReader.h"

#include <utility>

namespace MXF::SDK::GenericContainer::ProRes {
namespace {

using Scan = PictureFormat::Scan;

// The fields read below end at byte 26, so one look of this size covers them all.
constexpr std::uint64_t parsedSize = 28;

/// By the codes of the frame header (RDD 36, 6.1.1).
constexpr Templates::Rational32 frameRates[16] = {0,  {24000, 1001}, 24, 25,  {30000, 1001},  30,
                                                  50, {60000, 1001}, 60, 100, {120000, 1001}, 120};
// Codes without an entry give 0, as do codes 0 and 1. With 16 entries, no four-bit code can index
// past the end.
constexpr Templates::Rational32 aspectRatios[16] = {0, 0, {4, 3}, {16, 9}};
constexpr Scan scans[4] = {Scan::Progressive, Scan::TopFieldFirst, Scan::BottomFieldFirst, Scan::Progressive};
constexpr std::uint8_t alphaDepths[16] = {0, 8, 16};

constexpr unsigned chroma422 = 2;
constexpr unsigned chroma444 = 3;

} // namespace

ProResEssenceAnalyzer::ProResEssenceAnalyzer(DataIO::SliceSource_ptr source, std::uint32_t componentDepth)
    : FramedAnalyzer(std::move(source), "ProRes"), m_depth(static_cast<std::uint8_t>(componentDepth))
{
}

Mapping ProResEssenceAnalyzer::mapping() const
{
    return {containerLabel(0x0D, 0x1C, 0x01), ItemType::Picture, 0x17};
}

FramedAnalyzer::Frame ProResEssenceAnalyzer::parseFrame()
{
    const DataIO::Slice bytes = look(0, parsedSize);
    DataIO::ByteReader header(bytes.bytes());
    Frame frame{header.u32()};
    // Tested before the size, so that data of another kind is reported as such and not as a frame
    // of wrong size.
    if (header.u32() != DataIO::fourCC("icpf"))
        reject("the frame identifier is missing");
    if (frame.size < parsedSize)
        reject("the frame is smaller than its header");

    PictureFormat& format = frame.format;
    format.width = header.skip(8).u16();
    format.height = header.u16();
    const std::uint8_t layout = header.u8();
    const unsigned chromaFormat = layout >> 6;
    // Codes 0 and 1 are refused only when validating; otherwise they go on to setChromaFormat and
    // get the 4:2:2 label.
    if (validates() && chromaFormat < chroma422)
        reject("the chroma format is reserved");
    format.setChromaFormat(chromaFormat);
    // The shift binds before the mask: a layout of 0x84 gives chroma format 2 and scan code 1, top
    // field first.
    format.scan = scans[layout >> 2 & 3];
    const std::uint8_t presentation = header.u8();
    format.aspectRatio = aspectRatios[presentation >> 4];
    format.frameRate = frameRates[presentation & 0x0F];
    // Braces guarantee evaluation from left to right, so the three bytes land in primaries,
    // transfer and matrix in that order.
    format.color = {header.u8(), header.u8(), header.u8()};
    format.alphaDepth = alphaDepths[header.u8() & 0x0F];
    format.depth = m_depth;
    format.coding = pictureCodingLabel(0x0D, chromaFormat == chroma444 ? 0x03060500 : 0x03060400);
    return frame;
}

} // namespace MXF::SDK::GenericContainer::ProRes

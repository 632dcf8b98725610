/*
 * Measures a frame of one or two JPEG 2000 codestreams by hopping from marker to marker, and
 * describes it from the main header. parseFrame has passCodestream walk the segments with
 * passSegment and the tile-parts with passTilePart, each handing on the offset where the next part
 * starts, while the bodies of SIZ, COD and QCD are noted on the way. formatOf turns SIZ into a
 * picture format, and createDescriptor writes out the copies kept from the first frame.
 */
#include "platform/MXF/Essence/Picture/JPEG2000EssenceAnalyzer.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace MXF::SDK::GenericContainer::JPEG2000 {
namespace {

using namespace Metadata::Structural;

enum Marker : std::uint16_t {
    SOC = 0xFF4F,
    SIZ = 0xFF51,
    COD = 0xFF52,
    QCD = 0xFF5C,
    SOT = 0xFF90,
    SOD = 0xFF93,
    EOC = 0xFFD9,
};

/// The signature box that begins a file of the JP2 format, which some writers put in place of a codestream.
constexpr std::array<std::uint8_t, 12> jp2Signature = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

bool startsAJP2File(const DataIO::Slice& bytes)
{
    return std::ranges::equal(bytes.bytes(), jp2Signature);
}

constexpr std::uint64_t markerSize = 2;
constexpr std::uint64_t lengthSize = 2;
constexpr std::uint64_t tilePartHeaderSize = 12;

/// The SIZ segment.
struct ImageSize {
    // Takes 36 bytes of fixed fields, in the order of the list, and requires three more bytes for
    // each component, on which nextComponent relies.
    explicit ImageSize(const DataIO::Slice& segment) : components(segment.bytes())
    {
        rsiz = components.u16();
        for (std::uint32_t* field : {&xsiz, &ysiz, &xOsiz, &yOsiz, &xTsiz, &yTsiz, &xTOsiz, &yTOsiz})
            *field = components.u32();
        csiz = components.u16();
        components.require(csiz, 3);
    }

    // Braces fix the order of the three reads from left to right, which parentheses would not.
    // Each call moves on to the next component, so csiz calls are the limit.
    Types::J2KComponentSizing nextComponent() { return {components.u8(), components.u8(), components.u8()}; }

    DataIO::ByteReader components;
    std::uint16_t rsiz, csiz;
    std::uint32_t xsiz, ysiz, xOsiz, yOsiz, xTsiz, yTsiz, xTOsiz, yTOsiz;
};

std::uint8_t depthOf(const Types::J2KComponentSizing& component)
{
    // The low seven bits hold the depth less one and the top bit the sign: 0x0B and 0x8B both give
    // 12.
    return (component.ssiz & 0x7F) + 1;
}

/// The IMF labels count through each main level's sub-levels.
std::optional<std::uint32_t> imfLevelNumber(unsigned mainLevel, unsigned subLevel)
{
    // Indexed by main level. Level 0 gets number 1, level 1 gets 2 and 3, and level 5 with
    // sub-level 3 gets 1 + 3 + 10 = 14.
    constexpr unsigned subLevelCounts[] = {1, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    if (mainLevel >= std::size(subLevelCounts) || subLevel >= subLevelCounts[mainLevel])
        return std::nullopt;
    std::uint32_t number = 1 + subLevel;
    for (unsigned level = 0; level < mainLevel; ++level)
        number += subLevelCounts[level];
    return number;
}

Types::UniversalLabel codingLabel(std::uint16_t rsiz)
{
    // In IMF values the high byte is the profile, followed by four bits of sub-level and four of
    // main level. 0x0413 is profile 4, sub-level 1 and main level 3, whose number is 7, so its
    // label ends in 0x03010207.
    const unsigned profile = rsiz >> 8;
    const unsigned mainLevel = rsiz & 0x0F;
    const bool isCinema = rsiz == 3 || rsiz == 4;
    const bool isBroadcast = (rsiz >= 0x0101 && rsiz <= 0x0105) || rsiz == 0x0306 || rsiz == 0x0307;
    const bool isIMF = profile >= 4 && profile <= 9;
    if (isCinema)
        return pictureCodingLabel(0x09, 0x03010100 | rsiz);
    if (isBroadcast)
        return pictureCodingLabel(0x0D, 0x03010110 | mainLevel);
    if (const auto number = imfLevelNumber(mainLevel, rsiz >> 4 & 0x0F); isIMF && number)
        return pictureCodingLabel(0x0D, 0x03010000 | (profile - 2) << 8 | *number);
    // Any other value, an IMF profile with an unlisted level among them, gets the general label.
    return pictureCodingLabel(0x07, 0x03010100);
}

} // namespace

JPEG2000EssenceAnalyzer::JPEG2000EssenceAnalyzer(DataIO::SliceSource_ptr source, const Templates::Rational32& rate,
                                                 WrappingScheme wrappingScheme, ColorSpace colorSpace)
    : FramedAnalyzer(std::move(source), "JPEG 2000"), m_wrappingScheme(wrappingScheme), m_colorSpace(colorSpace)
{
    // formatOf sets no frame rate, so the rate has to come from the caller.
    editRate(rate);
}

Mapping JPEG2000EssenceAnalyzer::mapping() const
{
    return {containerLabel(0x0D, 0x0C, static_cast<std::uint8_t>(m_wrappingScheme)), ItemType::Picture, 0x08};
}

FramedAnalyzer::Frame JPEG2000EssenceAnalyzer::parseFrame()
{
    MainHeader header;
    std::uint64_t end = passCodestream(0, header);
    if (m_wrappingScheme == WrappingScheme::InterlacedFrame) {
        // Zeros may fill the gap between the fields. If the stream ends here, look throws and the
        // lone first field is rejected as an incomplete frame.
        while (look(end, 1)[0] == 0)
            ++end;
        MainHeader secondField;
        end = passCodestream(end, secondField);
    }
    if (!hasFormat()) {
        // Copies, so that the first frame's block is not held for good.
        using DataIO::Slice;
        m_firstHeader = {Slice::copyOf(header.size.bytes()), Slice::copyOf(header.codingStyle.bytes()),
                         Slice::copyOf(header.quantization.bytes())};
    }
    return {end, formatOf(header)};
}

std::uint64_t JPEG2000EssenceAnalyzer::passCodestream(std::uint64_t offset, MainHeader& header)
{
    if (wordAt(offset) != SOC || wordAt(offset + markerSize) != SIZ) {
        if (wordAt(offset) == 0 && wordAt(offset + markerSize) == jp2Signature[3] &&
            startsAJP2File(look(offset, jp2Signature.size())))
            reject("a frame is a JP2 file, whose boxes wrap its codestream, where the mapping carries bare "
                   "codestreams: such pictures are not read");
        reject("the start of a codestream is missing");
    }
    offset += markerSize;

    // Each segment is passed before its body is looked at, so its length is known to be at least
    // two and the subtractions cannot wrap. A SIZ segment of length 47 ends 49 bytes after its
    // start and has a body of 45: 36 of fixed fields and nine for three components.
    for (std::uint16_t marker; (marker = wordAt(offset)) != SOT;) {
        const std::uint64_t body = offset + markerSize + lengthSize;
        offset = passSegment(offset);
        if (marker == SIZ)
            header.size = look(body, offset - body);
        else if (marker == COD)
            header.codingStyle = look(body, offset - body);
        else if (marker == QCD)
            header.quantization = look(body, offset - body);
    }
    // SIZ needs no test, being demanded right after SOC above. Without validation the other two
    // may stay empty.
    if (validates() && (!header.codingStyle || !header.quantization))
        reject("the main header lacks its coding style or quantization");

    while (wordAt(offset) == SOT)
        offset = passTilePart(offset);
    if (wordAt(offset) != EOC)
        reject("the end of the codestream is missing");
    return offset + markerSize;
}

std::uint64_t JPEG2000EssenceAnalyzer::passSegment(std::uint64_t offset)
{
    // The length counts its own two bytes but not the marker, so each pass moves on by at least
    // four bytes and the loops over segments always advance.
    const std::uint16_t length = wordAt(offset + markerSize);
    if (wordAt(offset) < 0xFF00 || length < lengthSize)
        reject("a marker segment is damaged");
    return offset + markerSize + length;
}

std::uint64_t JPEG2000EssenceAnalyzer::passTilePart(std::uint64_t offset)
{
    // The length counts from the first byte of the SOT marker. Zero means up to the end of the
    // codestream; 1 to 11 would not cover the twelve-byte header.
    constexpr std::uint64_t lengthOffset = 6;
    const std::uint32_t length = DataIO::ByteReader(look(offset + lengthOffset, 4).bytes()).u32();
    if (length >= tilePartHeaderSize)
        return offset + length;
    if (length != 0)
        reject("a tile-part is shorter than its header");

    // The last tile-part need not state its length. Coded data never holds the end marker; headers may.
    while (wordAt(offset) != SOD)
        offset = passSegment(offset);
    // The finder gets the marker with its bytes swapped, as 0xD9FF, and a mask for the low 16
    // bits. The offset returned is that of EOC itself, so that passCodestream leaves its tile-part
    // loop and finds the marker there.
    const std::optional<std::uint64_t> end = find(offset, (EOC & 0xFF) << 8 | EOC >> 8, 0xFFFF);
    if (!end)
        reject("the stream ends inside a frame");
    return *end;
}

std::uint16_t JPEG2000EssenceAnalyzer::wordAt(std::uint64_t offset)
{
    return DataIO::ByteReader(look(offset, 2).bytes()).u16();
}

PictureFormat JPEG2000EssenceAnalyzer::formatOf(const MainHeader& header) const
{
    using Components = PictureFormat::Components;
    ImageSize image(header.size);
    // An offset beyond the size would make the unsigned subtractions below wrap round.
    if (image.csiz == 0 || image.xOsiz >= image.xsiz || image.yOsiz >= image.ysiz)
        reject("the image is empty");

    PictureFormat format;
    format.width = image.xsiz - image.xOsiz;
    format.height = image.ysiz - image.yOsiz;
    if (m_wrappingScheme == WrappingScheme::InterlacedFrame) {
        // Each codestream holds one field, so 540 lines make a frame of 1080.
        format.height *= 2;
        format.scan = PictureFormat::Scan::Interlaced;
    }
    format.components = m_colorSpace == ColorSpace::YCbCr ? Components::YCbCr
                        : m_colorSpace == ColorSpace::RGB ? Components::RGB
                                                          : Components::XYZ;
    // Components can only be read in order. The second gives the chroma sampling, or the first if
    // it is alone, and the third is passed over to reach the fourth, which is taken as alpha.
    const Types::J2KComponentSizing first = image.nextComponent();
    const Types::J2KComponentSizing second = image.csiz > 1 ? image.nextComponent() : first;
    format.depth = depthOf(first);
    format.horizontalSubsampling = second.xrsiz;
    format.verticalSubsampling = second.yrsiz;
    if (image.csiz > 3) {
        image.nextComponent();
        format.alphaDepth = depthOf(image.nextComponent());
    }
    format.coding = codingLabel(image.rsiz);
    return format;
}

FileDescriptor* JPEG2000EssenceAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    FileDescriptor* descriptor = FramedAnalyzer::createDescriptor(metadata);
    auto& codestream = metadata.create<JPEG2000PictureSubDescriptor>();
    descriptor->linkedSubDescriptors.append(codestream);

    // A new reader over the kept bytes, so that the loop below starts at the first component.
    ImageSize image(m_firstHeader.size);
    codestream.rsiz(image.rsiz);
    codestream.xsiz(image.xsiz);
    codestream.ysiz(image.ysiz);
    codestream.xOsiz(image.xOsiz);
    codestream.yOsiz(image.yOsiz);
    codestream.xTsiz(image.xTsiz);
    codestream.yTsiz(image.yTsiz);
    codestream.xTOsiz(image.xTOsiz);
    codestream.yTOsiz(image.yTOsiz);
    codestream.csiz(image.csiz);
    for (unsigned component = 0; component < image.csiz; ++component)
        codestream.pictureComponentSizing.append(image.nextComponent());
    codestream.codingStyleDefault(Types::DataStream(m_firstHeader.codingStyle.bytes()));
    codestream.quantizationDefault(Types::DataStream(m_firstHeader.quantization.bytes()));
    return descriptor;
}

} // namespace MXF::SDK::GenericContainer::JPEG2000

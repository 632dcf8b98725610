/*
 * Gathers the segments of an MPEG-2 video stream into frames and describes each frame and the
 * stream as a whole. parseSegment collects what the headers say in m_frame and m_sequence,
 * startsFrame tells whether a start code opens the next frame, and finishFrame turns m_frame into
 * a picture entry and clears it. The sequence of the first finished frame is kept in
 * m_firstSequence, which governs the labels, the D-10 decision and the descriptor. The first
 * segment must be a sequence header, because the handling of all others relies on m_sequence.
 */
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"

#include "platform/MXF/Essence/Picture/D10.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video {
namespace {

using namespace Metadata::Structural;

constexpr std::uint8_t profile422MainLevel = 0x85;

struct ProfileLabel {
    std::uint8_t profileAndLevel;
    std::uint8_t version;
    std::uint32_t intraItem; ///< The long-GOP label follows it.
};

constexpr ProfileLabel profileLabels[] = {
    {0x48, 0x03, 0x01011000}, // main profile, main level; also for the lower ones
    {0x85, 0x03, 0x01020200}, // 4:2:2, main
    {0x44, 0x03, 0x01030200}, // main, high
    {0x82, 0x03, 0x01040200}, // 4:2:2, high
    {0x46, 0x08, 0x01050200}, // main, high-1440
    {0x18, 0x09, 0x01060200}, // high, main
    {0x14, 0x09, 0x01070200}, // high, high
    {0x16, 0x09, 0x01080200}, // high, high-1440
};

/// The rasters that include lines of the vertical blanking above the picture.
struct TallRaster {
    std::uint32_t height;
    std::uint32_t pictureHeight;
};

constexpr TallRaster tallRasters[] = {{608, 576}, {512, 486}};

const TallRaster* tallRasterOf(const Sequence& sequence)
{
    for (const TallRaster& raster : tallRasters) {
        if (sequence.width == 720 && sequence.height == raster.height)
            return &raster;
    }
    return nullptr;
}

std::uint32_t roundUp(std::uint32_t value, std::uint32_t step)
{
    // The step must not be zero. 1080 in steps of 32 gives 1111 / 32 = 34 steps, hence 1088.
    return (value + step - 1) / step * step;
}

enum CodedContentType : std::uint8_t { Progressive = 1, Interlaced = 2, Mixed = 3 };

bool isSliceCode(std::uint8_t code)
{
    return code != PictureStartCode && code <= LastSliceStartCode;
}

} // namespace

MPEG2VideoEssenceAnalyzer::MPEG2VideoEssenceAnalyzer(DataIO::SliceSource_ptr source, bool d10, std::uint8_t streamID)
    : StartCodeAnalyzer(std::move(source), "MPEG-2 video"), m_d10(d10), m_streamID(streamID)
{
}

Mapping MPEG2VideoEssenceAnalyzer::mapping() const
{
    if (isD10Mapped())
        return {D10::containerLabel(D10::classOf(bitrate()), editRate()), ItemType::CPPicture, 0x01};
    // Only the low seven bits go into the label: 0xE0 gives 0x60.
    return {containerLabel(0x02, 0x04, m_streamID & 0x7F, 0x01), ItemType::Picture, 0x05};
}

bool MPEG2VideoEssenceAnalyzer::startsFrame(SegmentStart start) const
{
    // Headers that come before the first slice belong to the frame that they introduce.
    if (!m_frame.hasSlices)
        return false;
    const std::uint8_t code = start[prefixSize];
    // After one field picture, the next picture start is the second field of the same frame. A
    // sequence or group header opens a new frame even then.
    const bool awaitsSecondField = m_frame.pictures == 1 && m_frame.firstPicture.structure != PictureHeader::Frame;
    return code == SequenceHeaderCode || code == GroupStartCode || (code == PictureStartCode && !awaitsSecondField);
}

// A picture of 1080 lines holds some seventy slices, and a slice tells nothing but that the picture has one.
const DataIO::SyncWordFinder::Codes* MPEG2VideoEssenceAnalyzer::codesWithin(std::uint8_t code) const
{
    static const DataIO::SyncWordFinder::Codes sliceCodes = [] {
        DataIO::SyncWordFinder::Codes codes;
        for (unsigned value = 0; value < codes.size(); ++value)
            codes[value] = isSliceCode(static_cast<std::uint8_t>(value));
        return codes;
    }();
    return m_sequence && isSliceCode(code) ? &sliceCodes : nullptr;
}

void MPEG2VideoEssenceAnalyzer::parseSegment(std::uint8_t code, const DataIO::Chain& segment)
{
    if (!m_sequence && code != SequenceHeaderCode)
        reject("the stream does not begin with a sequence header");
    if (isSliceCode(code)) {
        // A slice with no picture header before it does not make a frame.
        m_frame.hasSlices = m_frame.pictures > 0;
        return;
    }

    DataIO::BitSliceReader reader(segment);
    reader.skip(prefixSize + 1);
    switch (code) {
    case SequenceHeaderCode:
        // Emplacing drops what earlier extensions set, so a repeated sequence header needs its
        // sequence extension again, or finishFrame rejects the frame.
        m_sequence.emplace().readHeader(reader);
        m_frame.hasSequenceHeader = true;
        // Goes false for good once a sequence header follows an end code; a mere repetition of the
        // header leaves it as it was.
        m_singleSequence = m_singleSequence && !m_sequenceEnded;
        break;
    case ExtensionStartCode: parseExtension(reader); break;
    case GroupStartCode: m_frame.group = GroupHeader::read(reader); break;
    case PictureStartCode: parsePicture(reader); break;
    case UserDataStartCode:
        if (!m_activeFormat)
            m_activeFormat = readActiveFormat(reader);
        break;
    case SequenceEndCode:
        if (m_forbidSequenceEnd)
            reject("it holds a sequence end code, which is not allowed here");
        m_sequenceEnded = true;
        break;
    default:
        if (validates() && code > GroupStartCode)
            reject("it holds a start code of the system layer");
    }
}

void MPEG2VideoEssenceAnalyzer::parseExtension(DataIO::BitReader& reader)
{
    // Picture coding extensions count only for the first picture of a frame, the one that
    // firstPicture describes.
    const std::uint32_t id = reader.readBits(4);
    if (id == SequenceExtension)
        m_sequence->readExtension(reader);
    else if (id == SequenceDisplayExtension)
        m_sequence->readDisplayExtension(reader);
    else if (id == PictureCodingExtension && m_frame.pictures == 1)
        m_frame.firstPicture.readCodingExtension(reader);
}

void MPEG2VideoEssenceAnalyzer::parsePicture(DataIO::BitReader& reader)
{
    if (m_frame.pictures++ > 0)
        return;
    m_frame.firstPicture.readHeader(reader);
    const std::uint8_t type = m_frame.firstPicture.codingType;
    if (type < PictureHeader::I || type > PictureHeader::B)
        reject("the picture coding type is unknown");
    if (m_d10 && validates() && type != PictureHeader::I)
        reject("D-10 admits only intra-coded pictures");
}

std::optional<PictureSequence::Picture> MPEG2VideoEssenceAnalyzer::finishFrame(EditUnit& unit)
{
    using Type = PictureSequence::Type;
    if (!m_frame.hasSlices)
        return std::nullopt;
    if (!m_sequence->profileAndLevel)
        reject("the sequence extension is missing");
    // The copy has to come before currentFormat, which picks the coding label from it, and
    // currentFormat before the exchange, which clears the field order that it reads.
    if (!hasFormat())
        m_firstSequence = *m_sequence;
    acceptFormat(currentFormat());

    const FrameState frame = std::exchange(m_frame, {});
    (frame.firstPicture.progressiveFrame ? m_hasProgressiveFrames : m_hasInterlacedFrames) = true;
    unit.timeCode = advanceTimeCode(frame.group);

    // If m_anchors starts at 0, the coded order I P B B P yields 2, 4, 3, 3, 6: a B picture sorts
    // between the two anchors coded before it, and neighbouring B pictures share a number.
    PictureSequence::Picture picture;
    const std::uint8_t codingType = frame.firstPicture.codingType;
    picture.type = codingType == PictureHeader::I ? Type::I : codingType == PictureHeader::P ? Type::P : Type::B;
    picture.isKeyFrame = picture.type == Type::I;
    // Without temporal dependencies each frame stands alone; otherwise only a group header with
    // its closed flag set makes a picture closed.
    picture.isClosed = !containsTemporalDependencies() || (frame.group && frame.group->closed);
    picture.hasSequenceHeader = frame.hasSequenceHeader;
    // A decoder shows a B picture at once and any other when the next such comes, whatever their temporal references.
    picture.order = picture.type == Type::B ? 2 * m_anchors - 1 : 2 * ++m_anchors;
    picture.reorderDepth = m_d10 || m_sequence->lowDelay ? 0 : 1;
    return picture;
}

Utils::TimeCode MPEG2VideoEssenceAnalyzer::advanceTimeCode(const std::optional<GroupHeader>& group)
{
    // 29.97 rounds to a base of 30. A group header sets the time code afresh and a frame without
    // one counts on by one, so this must run exactly once for each frame.
    const auto base = static_cast<std::uint8_t>(std::lround(editRate().toDouble()));
    return m_timeCode = group ? Utils::TimeCode::fromFields(base, group->timeCode, group->dropFrame) : m_timeCode + 1;
}

PictureFormat MPEG2VideoEssenceAnalyzer::currentFormat() const
{
    using Scan = PictureFormat::Scan;
    const Sequence& sequence = *m_sequence;
    PictureFormat format;
    format.width = roundUp(sequence.width, 16);
    // Interlaced pictures may be coded as two fields, each of whole 16-line macroblocks, hence 32:
    // 720 lines stay 720 if progressive and become 736 if not.
    format.height = roundUp(sequence.height, sequence.progressive ? 16 : 32);
    const TallRaster* tall = tallRasterOf(sequence);
    const std::uint32_t pictureHeight = tall ? tall->pictureHeight : sequence.height;
    // The picture sits at the bottom of a tall raster: 608 lines give an offset of 32, and 512
    // lines one of 26. Other rasters get an offset of 0.
    format.display = {0, sequence.height - pictureHeight, sequence.width, pictureHeight};
    if (!sequence.progressive)
        format.scan = m_frame.firstPicture.topFieldFirst ? Scan::TopFieldFirst : Scan::BottomFieldFirst;
    format.frameRate = sequence.frameRate;
    format.aspectRatio = sequence.aspectRatio;
    format.setChromaFormat(sequence.chromaFormat);
    format.color = sequence.color;
    format.coding = codingLabel(!containsTemporalDependencies());
    return format;
}

Types::UniversalLabel MPEG2VideoEssenceAnalyzer::codingLabel(bool intraOnly) const
{
    const Sequence& sequence = m_firstSequence;
    // An intra-only stream of this profile and raster gets a D-10 coding label even when it is not
    // mapped as D-10. 50 Mb/s at 25 Hz is variant 1 and gives 0x01020101; 30 Mb/s at 29.97 Hz is
    // variant 6.
    const bool isD10Stream = sequence.profileAndLevel == profile422MainLevel && tallRasterOf(sequence);
    if (isD10Mapped() || (intraOnly && isD10Stream))
        return pictureCodingLabel(0x01, 0x01020100 | D10::variant(D10::classOf(bitrate()), sequence.frameRate));

    const ProfileLabel* label = std::find_if(std::begin(profileLabels), std::end(profileLabels), [&](const auto& row) {
        return row.profileAndLevel == sequence.profileAndLevel;
    });
    // An unlisted profile and level falls back to the first row.
    if (label == std::end(profileLabels))
        label = std::begin(profileLabels);
    // Long GOP adds 0x100: 0x01020200 becomes 0x01020300.
    return pictureCodingLabel(label->version, label->intraItem + (intraOnly ? 0 : 0x100));
}

bool MPEG2VideoEssenceAnalyzer::isD10Mapped() const
{
    // Asking for D-10 is not enough: with another profile or level, mapping gives the general
    // picture label and streamEditUnitSize gives 0.
    return m_d10 && m_firstSequence.profileAndLevel == profile422MainLevel;
}

std::uint32_t MPEG2VideoEssenceAnalyzer::streamEditUnitSize() const
{
    // 50 Mb/s at 25 Hz gives 50'000'000 / 8 / 25 = 250'000 bytes.
    return isD10Mapped() ? D10::maximumFrameSize(D10::classOf(bitrate()), editRate()) : 0;
}

FileDescriptor* MPEG2VideoEssenceAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    auto& descriptor = metadata.create<MPEG2VideoDescriptor>();
    describe(descriptor);
    // Capped, since a bare cast would wrap a larger rate round.
    descriptor.bitRate(static_cast<std::uint32_t>(std::min<std::uint64_t>(bitrate(), UINT32_MAX)));
    descriptor.profileAndLevel(m_firstSequence.profileAndLevel);
    descriptor.lowDelay(m_firstSequence.lowDelay);
    if (m_activeFormat) {
        constexpr std::uint8_t wideScreenFlag = 0x04;
        const bool isWide = format().aspectRatio == Templates::Rational32(16, 9);
        // The code goes in from bit 3 up and the wide-screen flag into bit 2: code 8 at 16:9 gives
        // 0x44.
        descriptor.activeFormatDescriptor(*m_activeFormat << 3 | (isWide ? wideScreenFlag : 0));
    }
    return &descriptor;
}

void MPEG2VideoEssenceAnalyzer::describeStatistics(FileDescriptor& fileDescriptor)
{
    // The cast relies on createDescriptor, which makes this very type.
    auto& descriptor = static_cast<MPEG2VideoDescriptor&>(fileDescriptor);
    describeGroups(descriptor);
    descriptor.singleSequence(m_singleSequence);
    // Mixed needs both flags, which finishFrame sets frame by frame; with neither set the result
    // is Progressive.
    descriptor.codedContentType(!m_hasInterlacedFrames ? Progressive : m_hasProgressiveFrames ? Mixed : Interlaced);
}

} // namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video

/*
 * Takes edit units one at a time through `processNextSlice()`: analysis, header handling,
 * idr_pic_id repair, consistency check and assembly to the final size. The first unit goes through
 * `ensureHeader()` whatever the mode; the mode decides what happens to the later ones. The header
 * to insert, a held-back header and the values of the first unit are carried between units, so
 * units must come in stream order. Field offsets in a frame's info must match its bytes when the
 * repair runs, so a step that moves bytes analyses again, shifts the offsets or keeps the length.
 */
#include "Processors/Fixers/AVC/AVCIntraRewriter.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Fixers/AVC/RP2027Headers.h"
#include "Processors/Fixers/WritableSlice.h"
#include "Utilities/Media/AVCIntraUtils.h"

#include <algorithm>
#include <utility>

namespace Vantrel::Processors {
namespace {

using DataIO::Chain;
using DataIO::Slice;
using MXF::SDK::Essence::MPEG::AVC::SequenceParameterSet;
using enum AVCIntraNormalizerMode;

// Each is as long as a delimiter, or begins with as many bytes that can be given up for one.
constexpr std::uint8_t AVC_FILL_BUFFER[] = {0x00, 0x00, 0x00, 0x01, 0x0C, 0x80};
constexpr std::uint8_t AVC_FILL_BUFFER_DEFECTIVE[] = {0x00, 0x00, 0x00, 0x01, 0x0C, 0xFF, 0x00};
constexpr std::uint8_t AVC_PADDING_BUFFER[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

bool startsWith(const Slice& bytes, std::span<const std::uint8_t> prefix)
{
    return bytes.size() >= prefix.size() && std::ranges::equal(bytes.bytes().first(prefix.size()), prefix);
}

void overwriteWithDelimiter(Slice& bytes)
{
    makeWritable(bytes);
    std::ranges::copy(AVC_AUD_BUFFER, bytes.data());
}

void replaceFillerWithDelimiter(Slice& bytes)
{
    // Anything but the 6-byte form is measured as the 7-byte one, so a slice of 7 bytes or fewer
    // with unknown filler fails as too short before its type is looked at.
    const std::size_t fillerSize =
        startsWith(bytes, AVC_FILL_BUFFER) ? sizeof AVC_FILL_BUFFER : sizeof AVC_FILL_BUFFER_DEFECTIVE;
    KIV_ENFORCE(bytes.size() > fillerSize, InvalidFormat, L"Not enough data in slice to replace the filler.");
    if (!startsWith(bytes, AVC_FILL_BUFFER) && !startsWith(bytes, AVC_FILL_BUFFER_DEFECTIVE)) {
        KIV_THROW(
            InvalidFormat,
            L"Unsupported AVC fill item type. Cannot replace it with AUD when stripping AVC headers from this edit unit.");
    }
    overwriteWithDelimiter(bytes);
}

PictureTrackInfo::PictureEssenceEncoding classEncodingOf(const SequenceParameterSet& sps)
{
    constexpr std::uint8_t high10Profile = 110;
    constexpr std::uint8_t high422Profile = 122;
    switch (sps.profile_idc) {
    case high10Profile: return PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50;
    case high422Profile: return PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100;
    default: KIV_THROW(InvalidValue, L"Unsupported AVC profile in SPS PPS for obtaining AVC frameSize");
    }
}

/// Of a field if the stream is interlaced.
std::uint32_t pictureHeightOf(const SequenceParameterSet& sps)
{
    // The value is the number of macroblock rows less one: 67 gives 68 * 16 = 1088 coded lines, of
    // which 1080 are picture; 33 gives 544 for a field of 540; 44 gives exactly 720.
    switch (sps.pic_height_in_map_units_minus1) {
    case 33: return 540;
    case 44: return 720;
    case 67: return 1080;
    default: KIV_THROW(InvalidValue, L"Unsupported picture height in SPS PPS for obtaining AVC frameSize");
    }
}

void resize(Chain& bytes, std::uint64_t size)
{
    // A short unit is filled with zero bytes, which H.264 allows after the last NAL unit; a long
    // one loses its end.
    if (bytes.size() < size) {
        bytes.push_back(Slice::zeroed(size - bytes.size()));
    } else if (bytes.size() > size) {
        Chain surplus;
        bytes.chopEnd(bytes.size() - size, surplus);
    }
}

} // namespace

AVCIntraRewriter::AVCIntraRewriter(const PictureTrackInfo& track, AVCIntraNormalizerMode mode,
                                   AVCIntraBufferHandlingMode bufferHandlingMode, bool countSlices)
    : m_editRate(track.m_editRate), m_countSlices(countSlices),
      m_rp2027Constrained(Utilities::AVCIntraUtils::rp2027Constrained(track)),
      m_headerVariants(m_rp2027Constrained ? createRP2027_SPS_PPSHeader(track) : std::vector<Slice>()),
      m_normalizerMode(mode), m_analyzer(countSlices, true), m_idrRepair(bufferHandlingMode)
{
    // The first variant is the one inserted by default. Outside RP 2027 there is none, and a
    // stream whose first unit has no header then makes `prependAVCIHeader()` throw.
    if (!m_headerVariants.empty())
        m_sps_ppsHeader = m_headerVariants.front();
}

auto AVCIntraRewriter::classifyHeader(const Slice& editUnit) const -> HeaderKind
{
    const auto match = std::ranges::find_if(m_headerVariants,
                                            [&](const Slice& header) { return startsWith(editUnit, header.bytes()); });
    if (match == m_headerVariants.end())
        return HeaderKind::Other;
    return match == m_headerVariants.begin() ? HeaderKind::Standard : HeaderKind::WithoutStopBit;
}

std::optional<DataIO::ElementUnit> AVCIntraRewriter::processNextSlice(Slice editUnit)
{
    AVCEditUnitInfo info = analyze(editUnit);
    const bool hasHeader = info.m_hasSPS || info.m_hasPPS;
    Frame frame{std::move(editUnit), std::move(info), hasHeader};

    if (keepsHeadersOnAll() || m_editUnitCount == 0)
        ensureHeader(frame);
    else if (m_normalizerMode == NORMALIZER_MODE_STRIP_HEADERS)
        stripHeader(frame);

    // Comes after the header steps, because an injected header brings the SPS that tells the size.
    // The size must in turn be known before the repair, which takes it as a limit.
    if (m_rp2027Constrained && frame.info.m_hasSPS)
        learnRP2027FrameSize(frame.info);
    m_idrRepair.checkForConsecutiveIDRPicIds(frame.bytes, frame.info, fixedSize(frame.hasHeader));
    checkConsistency(frame.info);

    ++m_editUnitCount;
    if (!frame.bytes)
        return std::nullopt;
    return DataIO::ElementUnit(assemble(frame));
}

bool AVCIntraRewriter::keepsHeadersOnAll() const
{
    return m_normalizerMode == NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS;
}

void AVCIntraRewriter::ensureHeader(Frame& frame)
{
    if (!frame.hasHeader) {
        // The held-back header goes in front of this unit in `assemble()`; inserting another here
        // would double it.
        if (m_pendingHeader)
            return;
        frame.bytes = prependAVCIHeader(std::move(frame.bytes));
        // The header shifts the offsets found before, and this analysis also makes its SPS known
        // to the analyzer.
        frame.info = m_analyzer.analyze(frame.bytes, L"Injected AVC payload could not be interpreted correctly.");
        frame.hasHeader = true;
        return;
    }

    if (m_replaceHardCodedHeader)
        replaceHardCodedHeader(frame);
    else if (keepsHeadersOnAll())
        rememberHeader(frame);
    // A lone header is kept for the next picture, and the null bytes left here make
    // `processNextSlice()` return nothing.
    if (!frame.hasPicture())
        m_pendingHeader = std::move(frame.bytes);
}

void AVCIntraRewriter::replaceHardCodedHeader(Frame& frame)
{
    KIV_ENFORCE(frame.bytes.size() >= rp2027HeaderSize, InvalidFormat,
                L"AVC-Intra edit unit of " << frame.bytes.size()
                                           << L" bytes is too short for the header that it should have.");
    VANTREL_LOG_WARN(L"Replacing AVC-Intra header with same one having rbsp_trailing_bit set.");
    // The old and the new header have the same length, so the offsets in `frame.info` stay valid
    // without another analysis.
    frame.bytes.removePrefix(rp2027HeaderSize);
    frame.bytes = prependAVCIHeader(std::move(frame.bytes));
}

Slice AVCIntraRewriter::prependAVCIHeader(Slice bytes)
{
    KIV_ENFORCE(
        static_cast<bool>(m_sps_ppsHeader), InvalidFormat,
        L"First frame in AVC-Intra bitstream has no SPS or PPS and no header was synthetically generated for this bitstream.");

    Slice whole = Slice::allocate(rp2027HeaderSize + bytes.size());
    std::uint8_t* picture = std::ranges::copy(m_sps_ppsHeader, whole.data()).out;
    std::ranges::copy(bytes, picture);
    // The header brings a delimiter of its own.
    if (startsWith(bytes, AVC_AUD_BUFFER))
        std::ranges::copy(AVC_FILL_BUFFER, picture);
    return whole;
}

/// As a copy, which neither keeps the frame alive nor takes in any of a picture that starts early.
void AVCIntraRewriter::rememberHeader(const Frame& frame)
{
    const std::size_t end = frame.hasPicture() ? frame.info.m_pictureDataOffset : frame.bytes.size();
    // Zeroed first, so that a header shorter than `rp2027HeaderSize` is followed by zero padding
    // and inserted headers have one length.
    m_sps_ppsHeader = Slice::zeroed(rp2027HeaderSize);
    std::copy_n(frame.bytes.data(), std::min(end, rp2027HeaderSize), m_sps_ppsHeader.data());
}

void AVCIntraRewriter::stripHeader(Frame& frame)
{
    if (!frame.hasPicture())
        frame.bytes = {};
    // Clears the flag in every case, so `fixedSize()` and `assemble()` treat the frame as one
    // without a header. A frame that had none is left as it is.
    if (!std::exchange(frame.hasHeader, false) || !frame.bytes)
        return;

    const std::size_t pictureOffset = frame.info.m_pictureDataOffset;
    // A picture that starts before the full header size limits the cut, so none of it is lost; one
    // that starts later leaves padding at the front, which is dealt with below.
    const std::size_t cut = std::min(pictureOffset, rp2027HeaderSize);
    frame.bytes.removePrefix(cut);
    if (frame.info.m_pictureStartsWithFillerData) {
        replaceFillerWithDelimiter(frame.bytes);
    } else if (pictureOffset > cut) {
        // The padding gives up its first bytes for the delimiter, so they must be zero, or payload
        // would be overwritten.
        KIV_ENFORCE(startsWith(frame.bytes, AVC_PADDING_BUFFER), InvalidFormat,
                    L"Unsupported AVC padding. Found non-zero bytes in padding.");
        overwriteWithDelimiter(frame.bytes);
    }

    // The offsets count from the start of the unit: after a cut of 100 bytes, a field at byte 540
    // is at 440.
    for (auto& location : frame.info.m_idrPicIdFieldLocations) {
        location.m_byteOffset -= cut;
        location.m_headerEndByteOffset -= cut;
    }
}

void AVCIntraRewriter::learnRP2027FrameSize(const AVCEditUnitInfo& info)
{
    const SequenceParameterSet& sps = m_analyzer.sequenceSet();
    const auto encoding = classEncodingOf(sps);
    if (!info.m_hasScalingMatrix && !std::exchange(m_noScalingMatrixLogged, true)) {
        VANTREL_LOG_WARN(L"No scaling matrix present in RP2027 constrained stream, consider update Kestrix to a recent "
                         L"version. This message will only be written once to the log.");
    }
    const std::uint64_t size =
        Utilities::AVCIntraUtils::computeRP2027AVCFrameSize(encoding, pictureHeightOf(sps), m_editRate);
    if (m_rp2027FrameSize == 0)
        m_rp2027FrameSize = size;
}

std::optional<std::uint64_t> AVCIntraRewriter::fixedSize(bool withHeader) const
{
    // Covers both a track outside RP 2027 and one whose SPS has not come yet; such units are not
    // resized.
    if (m_rp2027FrameSize == 0)
        return std::nullopt;
    return (withHeader ? rp2027HeaderSize : 0) + m_rp2027FrameSize;
}

Chain AVCIntraRewriter::assemble(Frame& frame)
{
    Chain unit(std::move(frame.bytes));
    // A header held back earlier joins the first unit with a picture. If that unit has its own
    // header in an RP 2027 stream, the held one is dropped; otherwise it goes in front. Either way
    // the size below includes a header.
    if (m_pendingHeader && frame.hasPicture()) {
        Slice held = std::move(m_pendingHeader);
        // A frame of a fixed size has room for one header only.
        if (!frame.hasHeader || !m_rp2027Constrained)
            unit.push_front(std::move(held));
        frame.hasHeader = true;
    }
    if (const std::optional<std::uint64_t> size = fixedSize(frame.hasHeader))
        resize(unit, *size);
    return unit;
}

void AVCIntraRewriter::checkConsistency(const AVCEditUnitInfo& info)
{
    const auto enforceAsFirst = [this](const wchar_t* property, std::uint32_t value, std::uint32_t first) {
        if (value != first) {
            // Counted from one, as the count is raised only after this check: the second unit is
            // #2.
            KIV_THROW(InvalidFormat, L"Edit unit #" << m_editUnitCount + 1 << L" has " << property << L" equal to "
                                                    << value << L" while first edit unit has " << first);
        }
    };

    // Zero means that no slices have been counted yet, so the next unit sets the value.
    if (m_firstSliceCount == 0)
        m_firstSliceCount = info.m_sliceCount;
    else if (m_countSlices)
        enforceAsFirst(L"slice count", info.m_sliceCount, m_firstSliceCount);

    if (!info.m_hasSPS)
        return;
    constexpr std::uint32_t macroblockSize = 16;
    const SequenceParameterSet& sps = m_analyzer.sequenceSet();
    const CodedSize size{sps.codedWidth(), (sps.pic_height_in_map_units_minus1 + 1) * macroblockSize};
    if (m_editUnitCount == 0)
        m_firstSize = size;
    enforceAsFirst(L"stored width", size.width, m_firstSize.width);
    enforceAsFirst(L"stored height", size.height, m_firstSize.height);
}

} // namespace Vantrel::Processors

#include "Processors/Fixers/AspectRatio/AspectRatioFixerDVProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "platform/MXF/Types/FrameLayout.h"

namespace Vantrel::Processors {
namespace {

constexpr std::size_t blockSize = 80;
constexpr std::size_t blockIDSize = 3;
constexpr std::size_t sequenceSize = 150 * blockSize;
constexpr std::size_t firstVAUXBlock = 3;
constexpr std::size_t vauxBlocks = 3;
constexpr std::size_t packSize = 5;

constexpr unsigned headerSection = 0;
constexpr unsigned vauxSection = 2;

constexpr std::uint8_t displaySelectMask = 0x07;
constexpr std::uint8_t display4To3 = 0;
constexpr std::uint8_t display16To9 = 2;

/// The three bytes with which a DIF block starts.
struct BlockID {
    explicit BlockID(const std::uint8_t* block) : section(block[0] >> 5), sequence(block[1] >> 4), number(block[2]) {}

    unsigned section;
    unsigned sequence;
    unsigned number;
};

/// The third byte of the source control pack, whose place differs between even and odd sequences.
constexpr std::size_t displaySelectOffset(unsigned sequence)
{
    const std::size_t block = sequence % 2 == 0 ? 2 : 0;
    const std::size_t pack = sequence % 2 == 0 ? 10 : 1;
    return (firstVAUXBlock + block) * blockSize + blockIDSize + pack * packSize + 2;
}

unsigned sequencesPerChannel(const PictureTrackInfo& track)
{
    const bool has625Lines = track.m_editRate == Core::RATE_25 || track.m_editRate == Core::RATE_50;
    return has625Lines ? 12 : 10;
}

unsigned getNumberOfChannels(const PictureTrackInfo& track)
{
    using namespace MXF::SDK::Metadata::Structural;
    switch (track.m_pictureEssenceEncoding) {
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_IEC_DV:
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25: return 1;
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50: return 2;
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100:
        if (track.m_frameLayout == FRAME_LAYOUT_FULL_FRAME)
            return 2;
        if (track.m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS)
            return 4;
        KIV_THROW(InvalidFormat,
                  L"Frame layout value of '" << +track.m_frameLayout << L"' is not supported for DVCPROHD media.");
    default: KIV_THROW(IOError, L"Encoding is expected to be DV but it is not.");
    }
}

void verifyDIFHeaderBlock(const std::uint8_t* sequence, unsigned sequenceNumber)
{
    const BlockID id(sequence);
    if (id.section != headerSection)
        KIV_THROW(IOError, L"Header block SCT is not 0: the input's DV pictures are damaged, so their aspect ratio "
                           L"cannot be read or set.");
    if (id.sequence != sequenceNumber) {
        KIV_THROW(IOError, L"Header block sequence number is not expected. Expecting '"
                               << sequenceNumber << L"', received '" << id.sequence << L"'.");
    }
    if (id.number != 0)
        KIV_THROW(IOError, L"Header block number is not 0: the input's DV pictures are damaged, so their aspect "
                           L"ratio cannot be read or set.");
}

void verifyDIFVAUXBlocks(const std::uint8_t* sequence, unsigned sequenceNumber)
{
    for (unsigned block = 0; block < vauxBlocks; ++block) {
        const BlockID id(sequence + (firstVAUXBlock + block) * blockSize);
        if (id.section != vauxSection)
            KIV_THROW(IOError, L"VAUX block SCT is not 4: the input's DV pictures are damaged, so their aspect ratio "
                               L"cannot be read or set.");
        if (id.sequence != sequenceNumber)
            KIV_THROW(IOError, L"VAUX block sequence number is not expected: the input's DV pictures are damaged, so "
                               L"their aspect ratio cannot be read or set.");
        if (id.number != block)
            KIV_THROW(IOError, L"VAUX block number is not expected: the input's DV pictures are damaged, so their "
                               L"aspect ratio cannot be read or set.");
    }
}

} // namespace

AspectRatioFixerDVProcessor::AspectRatioFixerDVProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                         const UpstreamControls& controls, OperationMode mode,
                                                         const PictureTrackInfo_const_ptr& track)
    : AspectRatioFixerProcessor(session, name, controls, mode, track), m_trackInfo(track)
{
    KIV_ENFORCE(PictureTrackInfoHandler::isDV(*m_trackInfo), OperationNotAllowed,
                L"The AspectRatioFixerDVProcessor only supports DV video input .");
}

template <class Byte, class Action>
bool AspectRatioFixerDVProcessor::checkOrFix(std::span<Byte> frame, Action onWrong) const
{
    const unsigned perChannel = sequencesPerChannel(*m_trackInfo);
    const unsigned sequences = getNumberOfChannels(*m_trackInfo) * perChannel;
    if (frame.size() != sequences * sequenceSize)
        KIV_THROW(InvalidFormat, L"Frame size of DV media is incorrect: the input's DV pictures are damaged, so their "
                                 L"aspect ratio cannot be read or set.");

    const std::uint8_t wanted = isWidescreen() ? display16To9 : display4To3;
    bool anyWrong = false;
    for (unsigned index = 0; index < sequences; ++index) {
        Byte* sequence = frame.data() + index * sequenceSize;
        const unsigned number = index % perChannel;
        verifyDIFHeaderBlock(sequence, number);
        verifyDIFVAUXBlocks(sequence, number);

        Byte& byte = sequence[displaySelectOffset(number)];
        if ((byte & displaySelectMask) != wanted) {
            onWrong(byte, static_cast<std::uint8_t>((byte & ~displaySelectMask) | wanted));
            anyWrong = true;
        }
    }
    return anyWrong;
}

bool AspectRatioFixerDVProcessor::fixRequired(std::span<const std::uint8_t> frame)
{
    return checkOrFix(frame, [](std::uint8_t, std::uint8_t) {});
}

bool AspectRatioFixerDVProcessor::applyFix(std::span<std::uint8_t> frame)
{
    return checkOrFix(frame, [](std::uint8_t& byte, std::uint8_t rightValue) { byte = rightValue; });
}

} // namespace Vantrel::Processors

/*
 * Checks and sets the display aspect ratio of DV frames, which carry it once in each DIF sequence.
 * fixRequired and applyFix run the same walk, checkOrFix, and differ in what they do with a wrong
 * byte. The walk compares the frame's size with what the track calls for, then the identification
 * bytes of every sequence, and only then looks at the ratio. A wrong size throws, while damaged
 * identification leaves the frame as it is and is warned of once.
 */
#include "Processors/Fixers/AspectRatio/AspectRatioFixerDVProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Text.h"
#include "Utilities/WarningQueue.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <optional>
#include <string>
#include <utility>

namespace Vantrel::Processors {
namespace {

constexpr std::size_t blockSize = 80;
constexpr std::size_t blockIDSize = 3;
// 150 blocks of 80 bytes make 12000 bytes, the unit in which the frame is walked.
constexpr std::size_t sequenceSize = 150 * blockSize;
// The header block and two subcode blocks come before the VAUX blocks.
constexpr std::size_t firstVAUXBlock = 3;
constexpr std::size_t vauxBlocks = 3;
constexpr std::size_t packSize = 5;

constexpr unsigned headerSection = 0;
constexpr unsigned vauxSection = 2;

// The other five bits of the byte have meanings of their own and must survive a change.
constexpr std::uint8_t displaySelectMask = 0x07;
constexpr std::uint8_t display4To3 = 0;
constexpr std::uint8_t display16To9 = 2;

/// The three bytes with which a DIF block starts.
struct BlockID {
    // Takes the top three bits of the first byte and the top four of the second: 0x5F gives
    // section 2, and 0xB7 gives sequence 11. The lower bits are ignored.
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
    // For an even sequence this is (3 + 2) * 80 + 3 + 10 * 5 + 2 = 455, and for an odd one (3 + 0)
    // * 80 + 3 + 1 * 5 + 2 = 250.
    return (firstVAUXBlock + block) * blockSize + blockIDSize + pack * packSize + 2;
}

unsigned sequencesPerChannel(const PictureTrackInfo& track)
{
    // The line system is told from the rate alone: 25 and 50 mean 12 sequences per channel, and
    // any other rate 10.
    const bool has625Lines = track.m_editRate == Core::RATE_25 || track.m_editRate == Core::RATE_50;
    return has625Lines ? 12 : 10;
}

unsigned getNumberOfChannels(const PictureTrackInfo& track)
{
    using namespace MXF::SDK::Metadata::Structural;
    // The result goes into the expected frame size, so a wrong count here makes every frame of the
    // track fail. Only for DV at 100 does the frame layout matter, as it decides between 2 and 4
    // channels.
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

/// Why the identification bytes of a sequence's header block are not those of its place, if they are not.
std::optional<std::wstring> headerBlockDamage(const std::uint8_t* sequence, unsigned sequenceNumber)
{
    const BlockID id(sequence);
    if (id.section != headerSection)
        return L"Header block SCT is not 0";
    if (id.sequence != sequenceNumber) {
        return KIV_TEXT(L"Header block sequence number is not expected. Expecting '"
                        << sequenceNumber << L"', received '" << id.sequence << L"'");
    }
    if (id.number != 0)
        return L"Header block number is not 0";
    return std::nullopt;
}

/// Likewise for its three VAUX blocks.
std::optional<std::wstring> vauxBlockDamage(const std::uint8_t* sequence, unsigned sequenceNumber)
{
    for (unsigned block = 0; block < vauxBlocks; ++block) {
        // The blocks are at places 3 to 5 of the sequence but are numbered from 0 within their
        // section.
        const BlockID id(sequence + (firstVAUXBlock + block) * blockSize);
        if (id.section != vauxSection)
            return L"VAUX block SCT is not 4";
        if (id.sequence != sequenceNumber)
            return L"VAUX block sequence number is not expected";
        if (id.number != block)
            return L"VAUX block number is not expected";
    }
    return std::nullopt;
}

} // namespace

AspectRatioFixerDVProcessor::AspectRatioFixerDVProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                         const UpstreamControls& controls, OperationMode mode,
                                                         const PictureTrackInfo_const_ptr& track)
    : AspectRatioFixerProcessor(session, name, controls, mode, track), m_trackInfo(track)
{
    // getNumberOfChannels relies on this, as it throws for an encoding that is not DV.
    KIV_ENFORCE(PictureTrackInfoHandler::isDV(*m_trackInfo), OperationNotAllowed,
                L"The AspectRatioFixerDVProcessor only supports DV video input .");
}

// `Byte` is const for a check and mutable for a fix. `onWrong` gets each wrong byte with its right
// value, and the result tells whether there was any; a damaged frame gives false, so it counts as
// needing no fix.
template <class Byte, class Action>
bool AspectRatioFixerDVProcessor::checkOrFix(std::span<Byte> frame, Action onWrong)
{
    const unsigned perChannel = sequencesPerChannel(*m_trackInfo);
    const unsigned sequences = getNumberOfChannels(*m_trackInfo) * perChannel;
    // Every offset used below stays inside the frame because of this. Two channels of 12
    // sequences, for example, need 2 * 12 * 12000 = 288000 bytes.
    if (frame.size() != sequences * sequenceSize)
        KIV_THROW(InvalidFormat, L"Frame size of DV media is incorrect: the input's DV pictures are damaged, so their "
                                 L"aspect ratio cannot be read or set.");

    // The whole frame is examined before the first byte is changed, so a damaged one is never left
    // half corrected.
    if (const std::optional<std::wstring> damage = damageOf(frame.data(), sequences, perChannel)) {
        warnOfDamage(*damage);
        return false;
    }

    const std::uint8_t wanted = isWidescreen() ? display16To9 : display4To3;
    bool anyWrong = false;
    for (unsigned index = 0; index < sequences; ++index) {
        Byte* sequence = frame.data() + index * sequenceSize;
        // Numbers start again with each channel: at 12 per channel, index 13 is sequence 1 of the
        // second channel. The place of the pack depends on this number, not on the index.
        const unsigned number = index % perChannel;
        Byte& byte = sequence[displaySelectOffset(number)];
        if ((byte & displaySelectMask) != wanted) {
            // Replaces just the low three bits: 0xC8 becomes 0xCA for 16:9.
            onWrong(byte, static_cast<std::uint8_t>((byte & ~displaySelectMask) | wanted));
            anyWrong = true;
        }
    }
    return anyWrong;
}

std::optional<std::wstring> AspectRatioFixerDVProcessor::damageOf(const std::uint8_t* frame, unsigned sequences,
                                                                  unsigned perChannel)
{
    for (unsigned index = 0; index < sequences; ++index) {
        const std::uint8_t* sequence = frame + index * sequenceSize;
        const unsigned number = index % perChannel;
        if (std::optional<std::wstring> damage = headerBlockDamage(sequence, number))
            return damage;
        if (std::optional<std::wstring> damage = vauxBlockDamage(sequence, number))
            return damage;
    }
    return std::nullopt;
}

// Damage inside a picture leaves the packets around it in place, and the reader and the other readers deliver the
// picture as it stands: its display select cannot be found, so it is left so too, and costs no more than itself. What
// the host asked for is not done there, so the job says so, of the first such picture.
void AspectRatioFixerDVProcessor::warnOfDamage(const std::wstring& reason)
{
    // Sets the flag and gives its former value, so one processor warns once however many pictures
    // are damaged.
    if (std::exchange(m_damageTold, true))
        return;
    const std::wstring text =
        KIV_TEXT(reason << L": the DV picture of edit unit " << m_picture
                        << L" of those read is damaged, so its aspect ratio cannot be read or set. It, and any later "
                           L"picture so damaged, is passed on as it stands.");
    Utilities::WarningHelper::pushGenericWarning(text);
    VANTREL_LOG_WARN(text);
}

bool AspectRatioFixerDVProcessor::fixRequired(std::span<const std::uint8_t> frame)
{
    const bool required = checkOrFix(frame, [](std::uint8_t, std::uint8_t) {});
    // Counting after the check lets a warning raised in it name the current picture. applyFix does
    // not count, since it would otherwise count a picture twice that was checked first.
    ++m_picture;
    return required;
}

bool AspectRatioFixerDVProcessor::applyFix(std::span<std::uint8_t> frame)
{
    return checkOrFix(frame, [](std::uint8_t& byte, std::uint8_t rightValue) { byte = rightValue; });
}

} // namespace Vantrel::Processors

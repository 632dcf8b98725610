#include "Op1a/MXFUtilities/FramePreCharge.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "Op1a/MXFGrowingSourceStatus.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/MPEG2SequenceHeader.h"
#include "platform/MXF/Reading/EssenceReader.h"
#include "platform/MXF/Types/Exceptions.h"

#include <Vantrel/Features.h>

#include <map>

namespace Vantrel::Op1a::MXFUtilities {

using MXFIO::EssenceReader;
using Element = EssenceReader::ElementEditUnit;

namespace {

/// From here on the values are not pictures' places in a GOP.
constexpr std::uint16_t temporalReferenceLimit = 0xfc00;

/// Puts the essence reader at a position however the scope ends: by default where it was.
class SeekScopeGuard {
public:
    explicit SeekScopeGuard(Op1aReadingObjectsContainer& container, std::optional<bool> finalForceFlag = std::nullopt)
        : m_container(container), m_resetPosition(container.getEssenceReader().position()),
          m_finalForceFlag(finalForceFlag)
    {
    }

    SeekScopeGuard(const SeekScopeGuard&) = delete;
    SeekScopeGuard& operator=(const SeekScopeGuard&) = delete;

    ~SeekScopeGuard()
    {
        try {
            if (m_finalForceFlag)
                m_container.setForceRandomAccessInSeekFlag(*m_finalForceFlag);
            if (!m_container.getEssenceReader().seek(m_resetPosition))
                VANTREL_LOG_WARN(L"SeekScopeGuard failed to seek to resetPosition: " << m_resetPosition << L".");
        } catch (...) {
            VANTREL_LOG_ERROR(L"Exception thrown by SeekScopeGuard while seeking to resetPosition: "
                              << m_resetPosition << L". Exeption: " << Kiv::Exceptions::describeCurrentException()
                              << L".");
        }
    }

    void setResetPosition(const Rational64& position) { m_resetPosition = position; }

private:
    Op1aReadingObjectsContainer& m_container;
    Rational64 m_resetPosition;
    const std::optional<bool> m_finalForceFlag;
};

/// For an element of a file that grows, where no key is found although bytes are there, as the source allows.
constexpr int readAttemptsWithoutKey = 5;

/// An element that a growing file does not hold whole yet is waited for, as the source waits for the ones after it.
Element readElement(Op1aReadingObjectsContainer& container)
{
    const DataIO::MXFGrowingSourceStatus* status = container.getMXFGrowingSourceStatus();
    for (int attemptsWithoutKeyLeft = readAttemptsWithoutKey;;
         status->pauseWhileGrowing(Op1aReadingObjectsContainer::growthPollPeriod)) {
        // Asked before the attempt, so that the one after the end of the growth sees all that there is.
        const bool mayGrow = isGrowing(status);
        try {
            Element element = container.getEssenceReader().nextElementEditUnit();
            KIV_ENFORCE(element.editUnit.data, InvalidFormat,
                        L"Could not read a full Edit Unit after seeking to inPoint.");
            return element;
        } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
            if (!mayGrow)
                throw;
        } catch (const MXF::SDK::Exceptions::KeyNotFound&) {
            if (!mayGrow || --attemptsWithoutKeyLeft == 0)
                throw;
        }
    }
}

/// For the first element of its track after a seek.
Rational64 preChargeOf(const Element& element, const TrackInfo& track)
{
    return Core::convertUnitsToSeconds(element.temporalReference - element.offset, track.m_editRate);
}

/// The picture that decoding starts with after a seek; without data if another track shows that nothing precedes.
struct DecodingStart {
    Rational64 preCharge;
    std::optional<MXF::SDK::KLV::Packet> data;
};

DecodingStart getPreChargeForTrack(Op1aReadingObjectsContainer& container, const PictureTrackInfo& track,
                                   const Rational64& position)
{
    KIV_ENFORCE(container.getEssenceReader().seek(position), InvalidFormat,
                L"Could not read a full Edit Unit after seeking to inPoint.");
    while (true) {
        const Element element = readElement(container);
        if (element.trackID == track.m_trackID)
            return {preChargeOf(element, track), element.editUnit.data};
        if (element.offset >= 0)
            return {};
    }
}

/// The cutter re-encodes from the in point's own GOP and needs at most the one before it, however far back the last
/// IDR picture is. Gives the position from which to read, and leaves the container's flag as that seek needs it.
Rational64 positionForCutter(Op1aReadingObjectsContainer& container, const PictureTrackInfo& track,
                             const Rational64& inPoint)
{
    const auto decodingStart = [&](const Rational64& position) {
        return position - getPreChargeForTrack(container, track, position).preCharge;
    };
    const Rational64 randomAccessPoint = decodingStart(inPoint);
    container.setForceRandomAccessInSeekFlag(false);
    const Rational64 keyFrame = decodingStart(inPoint);
    if (keyFrame == randomAccessPoint)
        return inPoint;

    const Rational64 endOfPreviousGOP = keyFrame - Core::convertUnitsToSeconds(1, track.m_editRate);
    if (decodingStart(endOfPreviousGOP) != randomAccessPoint)
        return endOfPreviousGOP;
    container.setForceRandomAccessInSeekFlag(true);
    return inPoint;
}

void setPreCharge(EssenceTrackInfo& track, const Rational64& preCharge)
{
    track.m_framePreCharge = preCharge;
    if (const auto* compound = dynamic_cast<CompoundTrackInfo*>(&track)) {
        if (compound->m_pictureInfo)
            compound->m_pictureInfo->m_framePreCharge = preCharge;
        if (compound->m_soundInfo)
            compound->m_soundInfo->m_framePreCharge = preCharge;
    }
}

/// Reads on from a seek until every track has shown its first element.
void readPreCharges(Op1aReadingObjectsContainer& container, AssetInfo& assetInfo, const Rational64& extraPreCharge)
{
    std::map<std::uint32_t, EssenceTrackInfo*> unseen;
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks)
        unseen.emplace(track->m_trackID, track.get());

    while (!unseen.empty()) {
        const Element element = readElement(container);
        const auto track = unseen.extract(element.trackID);
        if (!track)
            continue;
        KIV_ENFORCE(element.temporalReference < temporalReferenceLimit, InvalidFormat,
                    L"EssenceReader returned temporalReference = "
                        << element.temporalReference << L" for edit unit at position '"
                        << container.getEssenceReader().position() << L"' which is not expected.");
        setPreCharge(*track.mapped(), extraPreCharge + preChargeOf(element, *track.mapped()));
    }
}

} // namespace

namespace {

/// An index can reach past the essence that a growing file holds already: one that gives every edit unit one size
/// does so from the start.
bool seekWhileGrowing(Op1aReadingObjectsContainer& container, const Rational64& position)
{
    const DataIO::MXFGrowingSourceStatus* status = container.getMXFGrowingSourceStatus();
    for (;;) {
        const bool mayGrow = isGrowing(status);
        if (container.getEssenceReader().seek(position))
            return true;
        if (!mayGrow)
            return false;
        status->pauseWhileGrowing(Op1aReadingObjectsContainer::growthPollPeriod);
    }
}

} // namespace

bool fillFramePreCharge(Op1aReadingObjectsContainer& container, const Rational64& inPoint, AssetInfo& assetInfo,
                        bool seekOnly)
{
    const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(assetInfo, 0);
    container.setForceRandomAccessInSeekFlag(!seekOnly && !(picture && PictureTrackInfoHandler::isMPEG2(*picture)));
    container.waitForInPointToBeAvailable(inPoint);

    EssenceReader& reader = container.getEssenceReader();
    SeekScopeGuard guard(container);
    if (!seekWhileGrowing(container, inPoint))
        return false;

    Rational64 position = inPoint;
    if (!seekOnly && picture && PictureTrackInfoHandler::isAVCLongGOP(*picture) &&
        Utilities::isFeatureActive(Utilities::Features::KX_CUTTER)) {
        position = positionForCutter(container, *picture, inPoint);
        if (!reader.seek(position))
            return false;
    }
    readPreCharges(container, assetInfo, inPoint - position);
    guard.setResetPosition(position);
    return true;
}

MXF::SDK::DataIO::Slice needsToPrependIDR(Op1aReadingObjectsContainer& container, const PictureTrackInfo* track,
                                          const Rational64& position)
{
    if (!track || !PictureTrackInfoHandler::isAVCLongGOP(*track))
        return {};

    const SeekScopeGuard guard(container, false);
    container.setForceRandomAccessInSeekFlag(true);
    const DecodingStart idr = getPreChargeForTrack(container, *track, position);
    if (idr.preCharge == track->m_framePreCharge)
        return {};
    KIV_ENFORCE(idr.data, InvalidFormat,
                L"Unexpected null KLV Packet while reading content from Random Access IDR frame.");
    return idr.data->value().readSlice(DataIO::QVMemoryBlockFactory::instance());
}

namespace {

/// More than a sequence header with both quantiser matrices, its extensions and the user data of most writers hold.
constexpr std::uint64_t sequenceHeaderReach = 16 * 1024;

/// The sequence header ahead of the picture of an element, read from the file as far as it reaches.
MXF::SDK::DataIO::Slice leadingSequenceHeader(const MXF::SDK::KLV::Packet& element)
{
    using Utilities::EssenceUtilities::MPEG2::leadingSequenceHeader;
    const MXF::SDK::KLV::Value& value = element.value();
    MXF::SDK::DataIO::Slice bytes =
        MXF::SDK::DataIO::Slice::allocate(std::min(value.totalLength(), sequenceHeaderReach));
    value.readPart(0, bytes.data(), bytes.size());
    std::span<const std::uint8_t> header = leadingSequenceHeader(bytes.bytes());
    if (!header.empty() && header.data() + header.size() == bytes.end() && bytes.size() < value.totalLength()) {
        bytes = value.readSlice(DataIO::QVMemoryBlockFactory::instance());
        header = leadingSequenceHeader(bytes.bytes());
    }
    return header.empty() ? MXF::SDK::DataIO::Slice() : MXF::SDK::DataIO::Slice::copyOf(header);
}

} // namespace

MXF::SDK::DataIO::Slice sequenceHeaderInForce(Op1aReadingObjectsContainer& container, const PictureTrackInfo* track,
                                              const Rational64& position)
{
    if (!track || !PictureTrackInfoHandler::isMPEG2(*track))
        return {};

    const SeekScopeGuard guard(container);
    const DecodingStart first = getPreChargeForTrack(container, *track, position);
    if (!first.data || leadingSequenceHeader(*first.data))
        return {};

    // Back from GOP to GOP by the index, each found from the picture shown just before the start of the one after it;
    // the leading pictures of an open GOP are decoded from the same start as the GOP, and are passed over.
    const Rational64 unit = Core::convertUnitsToSeconds(1, track->m_editRate);
    Rational64 gopStart = position - first.preCharge;
    for (Rational64 shown = gopStart - unit; shown >= 0; shown -= unit) {
        const DecodingStart earlier = getPreChargeForTrack(container, *track, shown);
        if (!earlier.data || shown - earlier.preCharge >= gopStart)
            continue;
        gopStart = shown = shown - earlier.preCharge;
        if (MXF::SDK::DataIO::Slice header = leadingSequenceHeader(*earlier.data))
            return header;
    }
    return {};
}

} // namespace Vantrel::Op1a::MXFUtilities

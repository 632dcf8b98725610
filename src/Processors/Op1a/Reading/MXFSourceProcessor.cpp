#include "Processors/Op1a/Reading/MXFSourceProcessor.h"

#include "DataIO/ElementUnitSink.h"
#include "DataIO/QVMemoryBlockFactory.h"
#include "DataIO/Sound/BlockAlign.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/EssenceTrackInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/DataTrackInfo.h"
#include "Model/TrackCast.h"
#include "Op1a/MXFGrowingSourceStatus.h"
#include "Op1a/MXFUtilities/FramePreCharge.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "Processors/Op1a/Reading/LossDetector.h"
#include "Processors/Op1a/Reading/OutputDescription.h"
#include "Utilities/Media/EssenceUtilities.h"
#include "Utilities/Media/MPEG2SequenceHeader.h"
#include "Utilities/WarningQueue.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Essence/Sound/SampleCadence.h"
#include "platform/MXF/Reading/EssenceReader.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace Vantrel::Processors::Op1a {

using DataIO::MXFGrowingSourceStatus;
using DataIO::Slice;
using Vantrel::Op1a::Op1aReadingObjectsContainer;
using Element = MXF::SDK::MXFIO::EssenceReader::ElementEditUnit;
namespace MXFExceptions = MXF::SDK::Exceptions;
namespace MXFUtilities = Vantrel::Op1a::MXFUtilities;

namespace {

/// What a reading that ended short of the metadata's promise, without a failure of the reader, tells of the file.
constexpr wchar_t unexpectedEnd[] = L"The file may be damaged or cut short.";

/// For an element of a file that grows, where no key is found although bytes are there. Those bytes were written and
/// stay as they are; but a writer may not have written them in order.
constexpr int readAttemptsWithoutKey = 5;

struct TrackSink {
    EssenceTrackInfo_const_ptr track;
    DataIO::ElementUnitSink_ptr sink; ///< Without one the track's elements are passed over unread.
    bool recordsPrefixes = false;     ///< For the start-code search of MPEG-2 and AVC pictures downstream.
    std::atomic<std::uint64_t> processedCount = 0;
    /// Of frame-wrapped PCM read from the key picture before a long-GOP cut's in point: the frames of that
    /// pre-charge, the samples that the cut's own sequence of frame sizes gives them, and those delivered so far.
    std::uint64_t leadUnits = 0;
    std::uint64_t leadSamples = 0;
    std::uint64_t mostSamplesInAUnit = 0;
    std::uint64_t blockAlign = 0;
    std::uint64_t deliveredLead = 0;
};

/// A cut's sequence of frame sizes starts again at its first frame, the pre-charge's, which may lie anywhere in the
/// source's sequence: at 30000/1001 the four frames from 22 hold 6407 samples, and the cut's first four 6406. The
/// last frame of the pre-charge, which plays nothing, gives up or gains that sample, so that the sound from the cut's
/// origin is the in point's own.
void prepareLead(TrackSink& entry)
{
    const auto* sound = dynamic_cast<const SoundTrackInfo*>(entry.track.get());
    if (!sound || !SoundTrackInfoHandler::isPCMAudio(*sound) || SoundTrackInfoHandler::isAES3_331(*sound) ||
        DataIO::blockAlignOf(*sound) == 0 || DataIO::editUnitsAreSamples(*sound) || sound->m_editRate <= 0 ||
        sound->m_audioSamplingRate <= 0)
        return;
    const std::int64_t units = EssenceTrackInfoHandler::framePreChargeInFrames(*sound);
    if (units <= 0)
        return;
    const MXF::SDK::Essence::SampleCadence cadence(Rational32(sound->m_audioSamplingRate), sound->m_editRate);
    entry.leadUnits = static_cast<std::uint64_t>(units);
    entry.leadSamples = cadence.samplesBefore(entry.leadUnits);
    entry.mostSamplesInAUnit = cadence.mostSamplesIn();
    entry.blockAlign = DataIO::blockAlignOf(*sound);
}

Slice withTheCutsLead(TrackSink& entry, Slice sound)
{
    const std::uint64_t samples = sound.size() / entry.blockAlign;
    if (samples > entry.mostSamplesInAUnit + 1) {
        entry.leadUnits = 0;
        return sound;
    }
    entry.deliveredLead += samples;
    if (entry.processedCount + 1 < entry.leadUnits)
        return sound;
    if (entry.deliveredLead > entry.leadSamples) {
        sound.removePrefix(std::min(entry.deliveredLead - entry.leadSamples, samples) * entry.blockAlign);
    } else if (entry.deliveredLead < entry.leadSamples) {
        // Silence, which plays no more than the rest of the pre-charge.
        const std::uint64_t missing = (entry.leadSamples - entry.deliveredLead) * entry.blockAlign;
        Slice longer(DataIO::QVMemoryBlockFactory::instance().create(missing + sound.size()));
        std::fill_n(longer.begin(), missing, std::uint8_t{0});
        std::copy(sound.begin(), sound.end(), longer.begin() + missing);
        sound = std::move(longer);
    }
    return sound;
}

/// The pictures whose units the target's analyser cuts at their start codes.
bool hasStartCodes(const EssenceTrackInfo& track)
{
    const auto* picture = dynamic_cast<const PictureTrackInfo*>(&track);
    return picture && (PictureTrackInfoHandler::isMPEG2(*picture) || PictureTrackInfoHandler::isAVCIntra(*picture) ||
                       PictureTrackInfoHandler::isXAVCIntra(*picture) ||
                       PictureTrackInfoHandler::isAVCLongGOP(*picture) || PictureTrackInfoHandler::isH264(*picture));
}

/// What one iteration has read under the lock, to be written without it.
struct Delivery {
    TrackSink* target = nullptr;
    Slice essence = {}; ///< Null for an element that only counts.
    bool countsAsEditUnit = true;
    DataIO::ElementUnit::Metadata metadata = {};
};

bool isST436(const EssenceTrackInfo& track)
{
    const auto* data = dynamic_cast<const DataTrackInfo*>(&track);
    return data && (data->m_dataEssenceEncodingFamily == DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC ||
                    data->m_dataEssenceEncodingFamily == DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI);
}

Op1aReadingObjectsContainer& containerOf(const MediaSessionInternal& session)
{
    auto* container = dynamic_cast<Op1aReadingObjectsContainer*>(&session.getContainer());
    KIV_ENFORCE(container != nullptr, InvalidValue, L"Null reading objects container is not expected.");
    return *container;
}

} // namespace

class MXFSourceProcessor::Impl {
public:
    Impl(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo)
        : m_session(session), m_container(containerOf(session)), m_sourceAssetInfo(std::move(sourceAssetInfo))
    {
        KIV_ENFORCE(m_sourceAssetInfo != nullptr, InvalidValue, L"Null source asset info is not expected.");
    }

    // Set before the preload.
    PresetsAndOverrides::SourceOverrides_const_ptr overrides;
    std::optional<BoundsDetectionRules> forcedDetection;

    bool isPreloaded() const { return m_preloaded; }
    const AssetInfo_ptr& outputAssetInfo() const;
    const EssenceTrackInfo_ptr& track(std::size_t trackIndex,
                                      const wchar_t* messageIfInvalid = L"Invalid trackIndex passed") const;
    void registerSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink);
    TrackSink* getTrackSink(std::uint32_t trackID);
    std::uint64_t processedEditUnitsCount() const;

    bool readNextUnit();
    void closeOutputSinks();
    void abort();
    void stopBetweenEditUnits();

    bool externalSeek(const Rational64& position);
    void unsuppressIterating();

    MXFGrowingSourceStatus* growingStatus() const { return m_container.getMXFGrowingSourceStatus(); }
    const MXFGrowingSourceStatus& requireGrowingStatus() const;
    Rational64 availableDuration();

    void giveUpOnGrowth();
    std::optional<std::wstring> essenceLoss() const;
    bool deliveredAllPromised() const { return m_deliveredAllPromised; }

private:
    void initialize();
    void expectEssenceFrom(const Rational64& position);
    void prepareFirstPicture(const Rational64& position);
    void waitForNextUnitToBeAvailable();
    void deliver(Delivery delivery);
    bool hasLaggingTrack() const;
    bool hasDeliveredNothingToPlay() const;
    bool completesEditUnit(const Delivery& delivery) const;
    void warnAboutUnexpectedEos(const MXFExceptions::BaseException& exception);
    void noteEndOfReading();
    void noteDamageAfterTheEssence();
    bool warnAboutDamage(const MXF::SDK::MXFIO::ElementCursor::Damage& damage);

    /// The reader knows offsets only, and a job may read many files.
    template <class Step>
    auto namingTheFile(Step&& step) -> decltype(step())
    {
        try {
            return step();
        } catch (...) {
            Kiv::Exceptions::rethrowNamingTheFile(m_container.path());
        }
    }

    // These need the lock. Those that give nothing have ended the stream.
    std::optional<Delivery> nextDelivery();
    std::optional<Element> readElement();
    bool isBeyondDisplayRange(const Element& element);
    Delivery readValue(const Element& element);
    void noteAvailableDuration();

    const MediaSessionInternal& m_session;
    Op1aReadingObjectsContainer& m_container;
    const AssetInfo_const_ptr m_sourceAssetInfo;
    OutputDescription m_output;
    std::map<std::uint32_t, TrackSink> m_trackSinks; ///< By track ID; complete before the reading starts.

    std::atomic<bool> m_preloaded = false;
    std::atomic<bool> m_aborted = false;
    std::atomic<bool> m_stopRequested = false;
    std::atomic<bool> m_reachedEnd = false;
    std::atomic<bool> m_iteratingSuppressed = false;

    /// Guards the container's readers and what follows. Not held while a sink is written, which may block.
    std::mutex m_mutex;
    std::optional<std::uint32_t> m_leadingTrackID;
    Slice m_pendingIDR;
    Slice m_pendingSequenceHeader; ///< For the first picture after the reader was placed.
    std::uint32_t m_pendingSequenceHeaderTrackID = 0;
    LossDetector m_lossDetector;
    Rational64 m_readingStart; ///< Where the stretch that the loss detector counts begins.
    struct ReadFailure {
        std::wstring reason;   ///< The reader's message, a sentence.
        std::wstring fileSize; ///< Of a file that may still grow, how much it held; else empty.
    };
    std::optional<ReadFailure> m_readFailure; ///< Why the last element could not be read.

    std::atomic<bool> m_deliveredAllPromised = false;
    mutable std::mutex m_lossMutex;
    std::optional<std::wstring> m_essenceLoss;

    std::mutex m_durationMutex;
    Rational64 m_availableDuration; ///< As last seen.
};

// The output

void MXFSourceProcessor::Impl::initialize()
{
    VANTREL_LOG_DEBUG(L"Setting up MXFSourceProcessor...");
    const std::lock_guard lock(m_mutex);
    m_output = describeOutput(*m_sourceAssetInfo, m_session, m_container, overrides.get());
    detectBoundedEditUnitSizes(*m_output.assetInfo, m_container, forcedDetection);
    m_container.optimizeWithPartitionOffsetHistory();
    // Past the range, only what its own pictures need is read: the pictures after it are no roll-out of the range,
    // although one may need another that is stored after it, and the sound beside them would outlast the cut.
    if (!m_output.displayRange.isUnbounded())
        m_container.getEssenceReader().endReadingAt(m_output.displayRange.end());
    expectEssenceFrom(m_output.displayRange.start());
    if (m_output.displayRange.start() > 0)
        prepareFirstPicture(m_output.displayRange.start());
    VANTREL_LOG_DEBUG(L"MXFSourceProcessor is set up.");
    m_preloaded = true;
}

/// An override may state a longer duration than the file does, which is no fault of the file.
void MXFSourceProcessor::Impl::expectEssenceFrom(const Rational64& position)
{
    const Rational64 end = std::min(m_output.displayRange.end(), m_sourceAssetInfo->m_duration);
    m_readingStart = position;
    m_lossDetector.start(*m_output.assetInfo, end - position, end == m_sourceAssetInfo->m_duration);
}

/// The first picture read from where the reader was placed may need a sequence header from before it.
void MXFSourceProcessor::Impl::prepareFirstPicture(const Rational64& position)
{
    const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(*m_output.assetInfo, 0);
    m_pendingSequenceHeader = MXFUtilities::sequenceHeaderInForce(m_container, picture.get(), position);
    m_pendingSequenceHeaderTrackID = picture ? picture->m_trackID : 0;
}

const AssetInfo_ptr& MXFSourceProcessor::Impl::outputAssetInfo() const
{
    KIV_ENFORCE(m_preloaded, InvalidState, L"MXFSourceProcessor has not been preloaded yet.");
    return m_output.assetInfo;
}

const EssenceTrackInfo_ptr& MXFSourceProcessor::Impl::track(std::size_t trackIndex,
                                                            const wchar_t* messageIfInvalid) const
{
    const auto& tracks = outputAssetInfo()->m_tracks;
    KIV_ENFORCE(trackIndex < tracks.size(), IndexOutOfBounds, messageIfInvalid);
    return tracks[trackIndex];
}

void MXFSourceProcessor::Impl::registerSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    const EssenceTrackInfo_ptr& info = track(trackIndex);
    const auto* sound = dynamic_cast<const SoundTrackInfo*>(info.get());
    if (sink && sound && SoundTrackInfoHandler::isMPEG1Audio(*sound) && m_output.displayRange.start() != 0)
        KIV_THROW(NotImplemented,
                  L"Vantrel doesn't support reading partial MPEG-1 sound from Single-Item MXF source media.");

    TrackSink& entry = m_trackSinks[info->m_trackID];
    entry.track = info;
    entry.sink = std::move(sink);
    entry.recordsPrefixes = hasStartCodes(*info);
    entry.processedCount = 0;
    entry.deliveredLead = 0;
    entry.leadUnits = 0;
    if (entry.sink)
        prepareLead(entry);
}

/// Null unless the track has a sink.
TrackSink* MXFSourceProcessor::Impl::getTrackSink(std::uint32_t trackID)
{
    const auto entry = m_trackSinks.find(trackID);
    return entry != m_trackSinks.end() && entry->second.sink ? &entry->second : nullptr;
}

std::uint64_t MXFSourceProcessor::Impl::processedEditUnitsCount() const
{
    std::uint64_t least = m_trackSinks.empty() ? 0 : UINT64_MAX;
    for (const auto& [trackID, entry] : m_trackSinks)
        least = std::min<std::uint64_t>(least, entry.processedCount);
    return least;
}

void MXFSourceProcessor::Impl::closeOutputSinks()
{
    for (const auto& [trackID, entry] : m_trackSinks) {
        VANTREL_LOG_INFO(L"MXFSourceProcessor closing track id '" << trackID << L"'. Processed edit units: "
                                                                  << entry.processedCount.load() << L".");
        if (entry.sink)
            entry.sink->close();
    }
}

// Reading

bool MXFSourceProcessor::Impl::readNextUnit()
{
    if (m_aborted || m_reachedEnd)
        return false;
    if (m_stopRequested && !hasLaggingTrack() && !hasDeliveredNothingToPlay()) {
        // Whether the stop cost any essence: it may come after the last edit unit.
        m_deliveredAllPromised = m_lossDetector.isWhole();
        return false;
    }
    if (!m_preloaded) {
        namingTheFile([&] { initialize(); });
        return true;
    }
    if (m_output.displayRange.length() == 0)
        return false;

    waitForNextUnitToBeAvailable();
    std::unique_lock lock(m_mutex);
    if (m_iteratingSuppressed)
        return true;
    std::optional<Delivery> delivery = m_aborted ? std::nullopt : namingTheFile([&] { return nextDelivery(); });
    if (!delivery || (m_stopRequested && !completesEditUnit(*delivery) && !hasDeliveredNothingToPlay())) {
        m_reachedEnd = true;
        return false;
    }
    lock.unlock();
    deliver(std::move(*delivery));
    return true;
}

/// A source that is stopped between edit units still delivers the rest of the one that it is in: a cancel ends each of
/// the target's tracks at the count of the one that the target has read most of, which all must reach. One stopped
/// before it has delivered anything still delivers its first, after the pre-charge of a cut, since a cancel leaves the
/// target at least one unit of each track, and a clip of no essence is one that readers refuse.
bool MXFSourceProcessor::Impl::hasLaggingTrack() const
{
    std::uint64_t least = UINT64_MAX;
    std::uint64_t most = 0;
    for (const auto& [trackID, entry] : m_trackSinks) {
        if (!entry.sink)
            continue;
        least = std::min<std::uint64_t>(least, entry.processedCount);
        most = std::max<std::uint64_t>(most, entry.processedCount);
    }
    return least < most;
}

/// Elements of tracks without a sink are passed over; any other that a lagging track does not need begins the next
/// edit unit.
bool MXFSourceProcessor::Impl::completesEditUnit(const Delivery& delivery) const
{
    if (!delivery.target)
        return true;
    if (!delivery.countsAsEditUnit)
        return false;
    std::uint64_t most = 0;
    for (const auto& [trackID, entry] : m_trackSinks) {
        if (entry.sink)
            most = std::max<std::uint64_t>(most, entry.processedCount);
    }
    return most == 0 || delivery.target->processedCount < most;
}

/// The pre-charge of a long-GOP cut plays nothing: a clip of it alone is one that a reader refuses.
bool MXFSourceProcessor::Impl::hasDeliveredNothingToPlay() const
{
    return std::none_of(m_trackSinks.begin(), m_trackSinks.end(), [](const auto& track) {
        const TrackSink& entry = track.second;
        return entry.sink && entry.processedCount > static_cast<std::uint64_t>(
                                                        EssenceTrackInfoHandler::framePreChargeInFrames(*entry.track));
    });
}

void MXFSourceProcessor::Impl::waitForNextUnitToBeAvailable()
{
    const MXFGrowingSourceStatus* status = growingStatus();
    if (!isGrowing(status))
        return;

    std::unique_lock lock(m_mutex);
    while (!m_aborted && !m_iteratingSuppressed && isGrowing(status) &&
           !m_container.isSafeToReadAt(m_container.getEssenceReader().position())) {
        lock.unlock();
        status->pauseWhileGrowing(Op1aReadingObjectsContainer::growthPollPeriod);
        lock.lock();
        m_container.optimizeWithPartitionOffsetHistory();
    }
    m_container.storeLastPartitionLoadedForOptimization();
    noteAvailableDuration();
}

std::optional<Delivery> MXFSourceProcessor::Impl::nextDelivery()
{
    if (m_pendingIDR) {
        const std::uint32_t trackID = AssetInfoHandler::pictureTrack(*m_output.assetInfo, 0)->m_trackID;
        return Delivery{.target = getTrackSink(trackID), .essence = std::move(m_pendingIDR), .countsAsEditUnit = false};
    }

    const std::optional<Element> element = readElement();
    if (element && !element->editUnit.data) {
        MXF::SDK::MXFIO::EssenceReader& essence = m_container.getEssenceReader();
        Rational64 indexed = essence.indexableDuration();
        std::wstring promisedBy = L"that the index promises";
        // A footer that stands short of where it states, as one of a longer file spliced onto a copy cut short,
        // tells what the file held where the index counts no edit units.
        if (const auto stated = essence.endThatTheFooterStates(); stated && stated->duration > indexed) {
            indexed = stated->duration;
            promisedBy = KIV_TEXT(L"that the index places before where the footer states that it stands, "
                                  << stated->missingBytes << L" bytes further into the file");
        }
        if (!m_output.displayRange.isUnbounded())
            indexed = std::min(indexed, m_output.displayRange.end());
        m_lossDetector.reachedFooter(indexed - m_readingStart, promisedBy);
    }
    if (!element || !element->editUnit.data || isBeyondDisplayRange(*element)) {
        noteEndOfReading();
        return std::nullopt;
    }

    if (element->damageBefore && !warnAboutDamage(*element->damageBefore)) {
        noteEndOfReading();
        return std::nullopt;
    }
    // Past an element that a track lacks, its next would be taken for the missing one, out of step with the other
    // tracks: the reading ends there, and the job fails naming it.
    if (!m_lossDetector.count(element->trackID, element->editUnit.containerEditUnit,
                              element->editUnit.numberOfEditUnits, element->isRollOut)) {
        noteEndOfReading();
        return std::nullopt;
    }
    try {
        Delivery delivery = readValue(*element);
        if (m_pendingSequenceHeader && element->trackID == m_pendingSequenceHeaderTrackID) {
            if (delivery.essence)
                delivery.essence =
                    Utilities::EssenceUtilities::MPEG2::prepended(m_pendingSequenceHeader.bytes(), delivery.essence);
            m_pendingSequenceHeader = {};
        }
        return delivery;
    } catch (const MXFExceptions::InvalidLength& exception) {
        warnAboutUnexpectedEos(exception);
        noteEndOfReading();
        return std::nullopt;
    }
}

/// False where the reading ends at the damage: where it came after some tracks' elements of its first edit unit, the
/// others would go on an edit unit behind them.
bool MXFSourceProcessor::Impl::warnAboutDamage(const MXF::SDK::MXFIO::ElementCursor::Damage& damage)
{
    const bool goesOn = m_lossDetector.noteDamage(damage.firstUnit, damage.resumeUnit);
    const std::wstring where = damage.lacking ? KIV_TEXT(L"' holds an element of no track at byte "
                                                         << damage.offset << L", where edit unit " << damage.firstUnit
                                                         << L" lacks the element of track " << damage.lacking->trackID)
                                              : KIV_TEXT(L"' holds no packet at byte " << damage.offset);
    const std::wstring text =
        goesOn ? KIV_TEXT(L"'" << m_container.path() << where << L": "
                               << editUnits(damage.firstUnit, damage.resumeUnit - 1) << L" of the container "
                               << (damage.resumeUnit - 1 > damage.firstUnit ? L"are" : L"is")
                               << L" lost, in part or whole, and reading goes on at edit unit " << damage.resumeUnit
                               << L", where the index places it.")
               : KIV_TEXT(L"'" << m_container.path() << where << L", in edit unit " << damage.firstUnit
                               << L" of the container after some tracks' elements of it: the reading ends there, "
                                  L"which keeps the tracks in step.");
    Utilities::WarningHelper::pushGenericWarning(text);
    VANTREL_LOG_WARN(text);
    return goesOn;
}

/// Essence that the file promises and that could not be read is reported twice: by the last warning, and by the job,
/// which fails once what could be read has been written.
void MXFSourceProcessor::Impl::noteEndOfReading()
{
    if (m_aborted)
        return;
    m_deliveredAllPromised = m_lossDetector.isWhole();
    if (m_stopRequested)
        return;
    const std::optional<std::wstring> shortfall = m_lossDetector.loss();
    if (!shortfall && !m_readFailure)
        return;
    if (m_readFailure && m_deliveredAllPromised) {
        noteDamageAfterTheEssence();
        return;
    }

    std::wstring loss = KIV_TEXT(L"The essence of '" << m_container.path() << L"' ends early: "
                                                     << shortfall.value_or(m_lossDetector.readSoFar()) << L".");
    if (m_readFailure)
        loss += L" " + m_readFailure->reason;
    // The description may have given up on the file before the reading began.
    if (const MXFGrowingSourceStatus* status = growingStatus(); status && status->wasGivenUp())
        loss += KIV_TEXT(L" The file had not grown for "
                         << std::chrono::floor<std::chrono::milliseconds>(status->timeSinceLastSeenGrowing()).count()
                         << L" ms when the job stopped waiting for it.");
    // In the words of the job's failure, and of a file that may still grow, how much it held.
    const std::wstring warning = loss + (m_readFailure ? m_readFailure->fileSize : L" " + std::wstring(unexpectedEnd));
    Utilities::WarningHelper::pushGenericWarning(warning);
    VANTREL_LOG_WARN(warning);
    const std::lock_guard lock(m_lossMutex);
    m_essenceLoss = std::move(loss);
}

/// A file cut inside its footer, say, has all of its essence; the job has lost nothing, but the file is damaged.
void MXFSourceProcessor::Impl::noteDamageAfterTheEssence()
{
    const std::wstring warning = KIV_TEXT(
        L"'" << m_container.path() << L"' holds all of its essence: " << m_lossDetector.readSoFar()
             << L", and the data after it cannot be read. " << m_readFailure->reason << m_readFailure->fileSize);
    Utilities::WarningHelper::pushGenericWarning(warning);
    VANTREL_LOG_WARN(warning);
}

std::optional<std::wstring> MXFSourceProcessor::Impl::essenceLoss() const
{
    const std::lock_guard lock(m_lossMutex);
    return m_essenceLoss;
}

void MXFSourceProcessor::Impl::giveUpOnGrowth()
{
    MXFGrowingSourceStatus* status = growingStatus();
    if (!isGrowing(status))
        return;
    status->giveUpOnGrowth();
}

/// An element without data stands for the footer, after which nothing can come. Where the data ends, a file that grows
/// is waited for until it has grown or its growth has ended: whether it has stopped growing is for the job to decide,
/// by the wait that it allows, and not for the layout of the file.
std::optional<Element> MXFSourceProcessor::Impl::readElement()
{
    const MXFGrowingSourceStatus* status = growingStatus();
    for (int attemptsWithoutKeyLeft = readAttemptsWithoutKey; !m_aborted;
         status->pauseWhileGrowing(Op1aReadingObjectsContainer::growthPollPeriod)) {
        // Asked before the attempt, so that the one after the end of the growth sees all that there is.
        const bool mayGrow = isGrowing(status);
        try {
            return m_container.getEssenceReader().nextElementEditUnit();
        } catch (const MXFExceptions::NotEnoughData& exception) {
            if (!mayGrow) {
                warnAboutUnexpectedEos(exception);
                break;
            }
        } catch (const MXFExceptions::KeyNotFound& exception) {
            if (!mayGrow || --attemptsWithoutKeyLeft == 0) {
                warnAboutUnexpectedEos(exception);
                break;
            }
        }
    }
    return std::nullopt;
}

/// Reading stops between two edit units, and not before the pictures of the range can all be decoded.
bool MXFSourceProcessor::Impl::isBeyondDisplayRange(const Element& element)
{
    if (element.isLeading && !m_leadingTrackID)
        m_leadingTrackID = element.trackID;
    if (m_output.displayRange.isUnbounded() || m_container.getEssenceReader().position() < m_output.displayRange.end())
        return false;
    if (!m_leadingTrackID)
        m_reachedEnd = true;
    return element.trackID == m_leadingTrackID && !element.isRollOut;
}

Delivery MXFSourceProcessor::Impl::readValue(const Element& element)
{
    TrackSink* target = getTrackSink(element.trackID);
    const MXF::SDK::KLV::Packet& packet = *element.editUnit.data;
    if (packet.length() > 0) {
        if (!target)
            return {target};
        Delivery delivery{target, packet.value().readSlice(DataIO::QVMemoryBlockFactory::instance())};
        // Where AAC starts within its edit unit, as the encoder's priming: its decoder needs that to keep sync. MPEG-1
        // sound is read only from its start, where it has no priming.
        if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(target->track.get());
            sound && SoundTrackInfoHandler::isMPEGAACAudio(*sound))
            delivery.metadata.m_posTableOffsetInSeconds = element.posTableOffset;
        return delivery;
    }

    if (const auto entry = m_trackSinks.find(element.trackID);
        entry != m_trackSinks.end() && isST436(*entry->second.track))
        return {target, Utilities::EssenceUtilities::createSliceForEmptySMPTE436DataTrackFrame()};
    // A picture or sound in samples left out would put every later unit of its track a frame early against the other
    // tracks.
    if (target && EssenceTrackInfoHandler::hasElementInEveryEditUnit(*target->track)) {
        KIV_THROW(InvalidFormat, L"Edit unit " << target->processedCount << L" of the track with Id = "
                                               << element.trackID << L" holds no bytes.");
    }
    VANTREL_LOG_WARN(L"The track with Id = " << element.trackID << L" has frame with zero length.");
    return {target};
}

/// What was read just before a seek is dropped.
void MXFSourceProcessor::Impl::deliver(Delivery delivery)
{
    if (!delivery.target || m_iteratingSuppressed)
        return;
    if (delivery.essence) {
        // While the picture is still in this core's cache: the analyser takes it a queue's length later, from memory.
        if (delivery.target->recordsPrefixes)
            MXF::SDK::DataIO::SyncWordFinder::recordPrefixes(delivery.essence);
        if (delivery.countsAsEditUnit && delivery.target->processedCount < delivery.target->leadUnits)
            delivery.essence = withTheCutsLead(*delivery.target, std::move(delivery.essence));
        delivery.target->sink->write(DataIO::ElementUnit(std::move(delivery.essence), delivery.metadata));
    }
    if (delivery.countsAsEditUnit && !m_iteratingSuppressed)
        ++delivery.target->processedCount;
}

void MXFSourceProcessor::Impl::warnAboutUnexpectedEos(const MXFExceptions::BaseException& exception)
{
    if (m_aborted || m_stopRequested)
        return;
    // The toolkit's messages are sentences already, most with their own full stop.
    std::wstring reason = KIV_TEXT(exception.what());
    if (!reason.ends_with(L'.'))
        reason += L'.';
    std::wstring fileSize;
    if (const MXFGrowingSourceStatus* status = growingStatus())
        fileSize = KIV_TEXT(L" The file held " << status->availableFileSize() << L" bytes when it was read.");
    m_readFailure = ReadFailure{std::move(reason), std::move(fileSize)};
}

// Calls from the controller's threads

void MXFSourceProcessor::Impl::abort()
{
    m_aborted = true;
    if (MXFGrowingSourceStatus* status = growingStatus())
        status->signalGrowingFinished();
}

/// Where no track has begun an edit unit, the file need not grow any more. The check may come just before the reading
/// thread delivers the first element of the next one, whose others are then taken from what the file holds.
void MXFSourceProcessor::Impl::stopBetweenEditUnits()
{
    m_stopRequested = true;
    if (MXFGrowingSourceStatus* status = growingStatus(); status && !hasLaggingTrack())
        status->signalGrowingFinished();
}

bool MXFSourceProcessor::Impl::externalSeek(const Rational64& position)
{
    if (m_aborted)
        return false;
    if (!m_preloaded) {
        VANTREL_LOG_WARN(L"Trying to seek MXFSourceProcessor before it is initialized. Ignoring call.");
        return false;
    }

    const std::lock_guard lock(m_mutex);
    m_container.storeLastPartitionLoadedForOptimization();
    AssetInfo& output = *m_output.assetInfo;
    constexpr bool seekOnly = true;
    m_iteratingSuppressed = MXFUtilities::fillFramePreCharge(m_container, position, output, seekOnly);
    if (!m_iteratingSuppressed) {
        VANTREL_LOG_DEBUG(L"Failed to seek MXFSourceProcessor's essence reader to position " << position << L".");
        return false;
    }

    m_pendingIDR =
        MXFUtilities::needsToPrependIDR(m_container, AssetInfoHandler::pictureTrack(output, 0).get(), position);
    prepareFirstPicture(position);
    expectEssenceFrom(position);
    if (!isCutSupported(output))
        VANTREL_LOG_WARN(L"Requested seek position, in scrubbing mode, implies a very large precharge. This is either "
                         L"causded by large GOP size or incorrect MXF Index Table. Seeking nevertheless.");
    return true;
}

void MXFSourceProcessor::Impl::unsuppressIterating()
{
    if (m_iteratingSuppressed)
        m_reachedEnd = false;
    m_iteratingSuppressed = false;
}

const MXFGrowingSourceStatus& MXFSourceProcessor::Impl::requireGrowingStatus() const
{
    const MXFGrowingSourceStatus* status = growingStatus();
    KIV_ENFORCE(status != nullptr, InvalidState, L"MXF Growing Source Status not awailable.");
    return *status;
}

/// The preload and a seek wait for growth under the lock, and the caller may be the one who has to end that wait.
Rational64 MXFSourceProcessor::Impl::availableDuration()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock && !isGrowing(growingStatus()))
        lock.lock();
    if (lock)
        noteAvailableDuration();
    const std::lock_guard durationLock(m_durationMutex);
    return m_availableDuration;
}

void MXFSourceProcessor::Impl::noteAvailableDuration()
{
    const Rational64 duration = m_container.availableDuration();
    const std::lock_guard lock(m_durationMutex);
    m_availableDuration = duration;
}

MXFSourceProcessor::MXFSourceProcessor(std::wstring name, const MediaSessionInternal& session,
                                       AssetInfo_const_ptr sourceAssetInfo)
    : SourcePushProcessor(session), VantrelObjectHelper(std::move(name)),
      m_impl(std::make_unique<Impl>(session, std::move(sourceAssetInfo)))
{
}

MXFSourceProcessor::~MXFSourceProcessor() = default;

AssetInfo_const_ptr MXFSourceProcessor::outputAssetInfo() const
{
    return m_impl->outputAssetInfo();
}

void MXFSourceProcessor::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    m_impl->overrides = std::move(overrides);
}

void MXFSourceProcessor::forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules)
{
    m_impl->forcedDetection = rules;
}

bool MXFSourceProcessor::isWaiting(std::chrono::milliseconds maximumWait)
{
    return m_impl->growingStatus() && timeSinceLastSeenGrowing() < maximumWait;
}

bool MXFSourceProcessor::isSourceComplete() const
{
    return !isGrowing(m_impl->growingStatus());
}

void MXFSourceProcessor::signalSourceCompletion()
{
    m_impl->giveUpOnGrowth();
}

std::optional<std::wstring> MXFSourceProcessor::essenceLoss() const
{
    return m_impl->essenceLoss();
}

bool MXFSourceProcessor::deliveredAllPromised() const
{
    return m_impl->deliveredAllPromised();
}

std::uint64_t MXFSourceProcessor::availableSourceFileSize() const
{
    return m_impl->requireGrowingStatus().availableFileSize();
}

std::chrono::milliseconds MXFSourceProcessor::timeSinceLastSeenGrowing() const
{
    return std::chrono::floor<std::chrono::milliseconds>(m_impl->requireGrowingStatus().timeSinceLastSeenGrowing());
}

std::optional<Rational64> MXFSourceProcessor::availableDuration() const
{
    return m_impl->availableDuration();
}

bool MXFSourceProcessor::seek(const Rational64& position)
{
    return m_impl->externalSeek(position);
}

void MXFSourceProcessor::unsuppressIterating()
{
    m_impl->unsuppressIterating();
}

bool MXFSourceProcessor::nextIteration()
{
    if (m_impl->readNextUnit())
        return true;
    m_impl->closeOutputSinks();
    return false;
}

bool MXFSourceProcessor::attemptToAbort()
{
    m_impl->abort();
    return true;
}

bool MXFSourceProcessor::attemptToStopBetweenEditUnits()
{
    m_impl->stopBetweenEditUnits();
    return true;
}

std::uint64_t MXFSourceProcessor::processedEditUnitsCount()
{
    return m_impl->processedEditUnitsCount();
}

bool MXFSourceProcessor::isPreloaded() const
{
    return m_impl->isPreloaded();
}

void MXFSourceProcessor::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    m_impl->registerSink(trackIndex, std::move(sink));
}

DataIO::ElementUnitSink_ptr MXFSourceProcessor::outputTrackSink(std::size_t trackIndex)
{
    const TrackSink* entry = m_impl->getTrackSink(m_impl->track(trackIndex)->m_trackID);
    return entry ? entry->sink : nullptr;
}

std::size_t MXFSourceProcessor::trackCount() const
{
    return m_impl->outputAssetInfo()->m_tracks.size();
}

EssenceTrackInfo_const_ptr MXFSourceProcessor::trackInfo(std::size_t trackIndex) const
{
    return m_impl->track(trackIndex, L"Invalid trackIndex passed.");
}

} // namespace Vantrel::Processors::Op1a

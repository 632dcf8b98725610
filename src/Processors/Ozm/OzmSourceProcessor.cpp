/*
 * Reads the tracks of a source asset through one slice reader each and pushes their edit units
 * into registered sinks, one step per nextIteration() call. The first step builds the target asset
 * info, the readers and the capabilities; after it, callers can query tracks, pick a capability
 * and register sinks. The next step prepares the readers and pre-charge counts once, and from then
 * on a step pushes at most one unit per track until the master track or all tracks have ended. The
 * target tracks, the I/O entries and the capability choices share one track index, so they must
 * stay in step.
 */
#include "Processors/Ozm/OzmSourceProcessorImpl.h"

#include "DataIO/Sound/PCMAligningProxySource.h"
#include "Descriptions/FormatDescription.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Model/TrackCast.h"
#include "PresetsAndOverrides/Parameters.h"

#include <algorithm>

namespace Vantrel::Processors::Ozm {

using Vantrel::Ozm::IMediaFileSliceReader_ptr;
using Vantrel::Ozm::OzmReadingObjectsContainer;

namespace {

/// Gives the slices of one track of a reader as element units.
class OzmMediaFileSliceReaderAdapter final : public DataIO::ElementUnitSource {
public:
    OzmMediaFileSliceReaderAdapter(IMediaFileSliceReader_ptr reader, std::size_t trackIndex)
        : m_reader(std::move(reader)), m_trackIndex(trackIndex)
    {
    }

    // The result is always engaged; running out of data shows through endOfStream() or an
    // exception from the reader, not through an empty optional.
    std::optional<DataIO::ElementUnit> read() override
    {
        return DataIO::ElementUnit(m_reader->readNextSlice(m_trackIndex));
    }

    bool endOfStream() const override { return m_reader->isReadingFinished(m_trackIndex); }

private:
    const IMediaFileSliceReader_ptr m_reader;
    const std::size_t m_trackIndex;
};

// Called from the constructor's initializer list, so a session with another kind of container
// fails there and no processor comes into being.
OzmReadingObjectsContainer* ozmContainer(const MediaSessionInternal& session)
{
    auto* const container = dynamic_cast<OzmReadingObjectsContainer*>(&session.getContainer());
    if (!container)
        KIV_THROW(InvalidType, L"Invalid reading objects container for the Ozm-linked source asset.");
    return container;
}

// Copies the cut, so m_cutInfo does not depend on the session's object later on. No cut gives an
// empty optional.
std::optional<InputMediaCut> cutOf(const MediaSessionInternal& session)
{
    const InputMediaCut* const cut = session.inputCut();
    return cut ? std::optional(*cut) : std::nullopt;
}

} // namespace

// A value outside the listed modes gives an empty string, not null, so the result can be streamed
// as it is.
const wchar_t* displayName(OzmAccessMode mode)
{
    switch (mode) {
    case VoskAccessMode_SampleMapper: return L"Sample Mapper";
    case VoskAccessMode_SampleProvider: return L"Sample Provider";
    case VoskAccessMode_CompressedSampleProvider: return L"Compressed Sample Provider";
    }
    return L"";
}

// Meant for log lines. A track info that is none of the three kinds leaves the capability text
// empty.
std::wstring TrackCapability::toString() const
{
    std::wstring format;
    if (const auto picture = qv_track_cast<PictureTrackInfo>(trackInfo))
        format = formatDescription(*picture);
    else if (const auto sound = qv_track_cast<SoundTrackInfo>(trackInfo))
        format = formatDescription(*sound);
    else if (const auto data = std::dynamic_pointer_cast<const DataTrackInfo>(trackInfo))
        format = formatDescription(*data);
    return KIV_TEXT(L"'" << displayName(mode) << L"' mode, capability '" << format << L"'");
}

OzmSourceProcessor::Impl::Impl(OzmSourceProcessor& owner, const MediaSessionInternal& session,
                               AssetInfo_const_ptr sourceAssetInfo)
    : m_owner(owner), m_session(session), m_container(ozmContainer(session)), m_cutInfo(cutOf(session)),
      m_sourceAssetInfo(std::move(sourceAssetInfo))
{
    KIV_ENFORCE(m_sourceAssetInfo != nullptr, InvalidValue, L"NULL source asset info is not expected.");
}

void OzmSourceProcessor::Impl::checkPreloaded() const
{
    KIV_ENFORCE(m_initializationState == FULLY_INITIALIZED, InvalidState,
                L"OzmSourceProcessor has not been preloaded yet.");
}

// The state is checked first because m_targetAssetInfo is only certain to exist after the preload.
// The flag changes nothing but the full stop at the end of the message.
void OzmSourceProcessor::Impl::checkTrackIndex(std::size_t index, bool withFullStop) const
{
    checkPreloaded();
    if (withFullStop)
        KIV_ENFORCE(index < m_targetAssetInfo->m_tracks.size(), IndexOutOfBounds, L"Invalid trackIndex passed.");
    else
        KIV_ENFORCE(index < m_targetAssetInfo->m_tracks.size(), IndexOutOfBounds, L"Invalid trackIndex passed");
}

// The chosen capability wins over the target track, so after defineOutput() callers see the format
// that will really be delivered. Before a choice is made the target track stands in.
EssenceTrackInfo_const_ptr OzmSourceProcessor::Impl::currentTrackInfo(std::size_t index) const
{
    const auto choice = m_trackCapabilityChoices.find(index);
    if (choice != m_trackCapabilityChoices.end() && choice->second.m_chosenCapability.trackInfo)
        return choice->second.m_chosenCapability.trackInfo;
    return targetTrack(index);
}

// Works on a clone, so the source asset info keeps its original values for the filler and package
// lookups in initialize(). Overrides are applied after the temporal adjustment, and the duration
// is read after both.
void OzmSourceProcessor::Impl::initializeTargetAssetInfo()
{
    const Rational32 editRate = AssetInfoHandler::computeEditRate(*m_sourceAssetInfo);
    KIV_ENFORCE(editRate > 0, InvalidValue, L"Op1a AssetInfo cannot have zero edit rate.");
    m_targetAssetInfo = m_sourceAssetInfo->clone();
    constexpr bool skipFramePreCharge = false;
    AssetInfoHandler::adjustTemporalProperties(*m_targetAssetInfo, m_session, skipFramePreCharge);
    if (m_sourceOverrides)
        AssetInfoHandler::applySourceOverrides(*m_targetAssetInfo, *m_sourceOverrides, m_session.inputCut());

    m_timeRange.assign(0, m_targetAssetInfo->m_duration);
    if (m_cutInfo) {
        constexpr bool clampStart = true;
        Core::TimeRange cut(*m_cutInfo, clampStart);
        constexpr bool keepEnd = false;
        // The start of the cut is aligned to the edit rate first, so that reading begins on a
        // whole edit unit.
        m_timeRange.setStart(cut.align(editRate).start(), keepEnd);
    }
    // One entry per target track; the loops over the entries use the same index for the tracks.
    m_trackIOEntries.resize(m_targetAssetInfo->m_tracks.size());
}

// Builds everything that the preloaded state promises. The state becomes FULLY_INITIALIZED only at
// the very end, so after an exception the accessors still refuse to work and the next iteration
// starts again from the top.
void OzmSourceProcessor::Impl::initialize()
{
    VANTREL_LOG_DEBUG(L"Setting up OzmSourceProcessor...");
    initializeTargetAssetInfo();
    const auto mediaContainerGUID = AssetInfoHandler::computeMediaContainerGUID(*m_sourceAssetInfo);
    KIV_ENFORCE(mediaContainerGUID.has_value(), OperationNotAllowed,
                L"Could not initialize OzmSourceProcessor, because media container GUID is not provided.");

    std::map<MXF::SDK::Types::UMID32, std::uint32_t> tracksOfPackage;
    for (std::size_t i = 0; i < m_trackIOEntries.size(); ++i) {
        KIV_ENFORCE(m_sourceAssetInfo->m_tracks[i] != nullptr, InvalidValue,
                    L"OzmSourceProcessor cannot read the empty track " << i << L".");
        const EssenceTrackInfo& source = sourceTrack(i);
        const EssenceTrackInfo& target = *targetTrack(i);
        // The part of the track without its fillers, then clipped to the requested range. A
        // duration of 100 with fillers of 10 and 5 gives a start of 10 and a length of 85.
        Core::TimeRange range(source.m_preFillerLength,
                              m_sourceAssetInfo->m_duration - source.m_preFillerLength - source.m_postFillerLength);
        range.intersect(m_timeRange);
        m_trackIOEntries[i].start = range.start();
        m_trackIOEntries[i].length = range.length();

        // Counts the tracks within each package: tracks of packages A, A and B get stream indexes
        // 0, 1 and 0. The order of the tracks in the asset therefore decides which stream each one
        // reads.
        const std::uint32_t streamIndex = tracksOfPackage[target.m_packageUID]++;
        const UzoPtr<IVoskStreamInfo> streamInfo =
            m_container->streamInfo(target.m_mediaFile, *mediaContainerGUID, target.m_packageUID);
        TrackCapabilityChoiceStatus& status = m_trackCapabilityChoices[i];
        // Cleared so that a repeated run does not add to the capabilities of an earlier one.
        status = {};
        IMediaFileSliceReader_ptr reader = initializeTrackReader(i, streamInfo, streamIndex, status);
        setupTrackSource(std::move(reader), i);
    }

    VANTREL_LOG_DEBUG(L"OzmSourceProcessor is almost set up.");
    m_initializationState = PARTIALLY_INITIALIZED;
    if (m_forceDetectBoundedEditUnitSize)
        fillBoundedEditUnitSize();
    VANTREL_LOG_DEBUG(L"OzmSourceProcessor is set up.");
    m_initializationState = FULLY_INITIALIZED;
}

// The entry and the adapter share the reader, and a sound track gets a further source around the
// adapter. Which one depends on currentTrackInfo(), so the chosen capability has to be stored
// before this is called.
void OzmSourceProcessor::Impl::setupTrackSource(IMediaFileSliceReader_ptr reader, std::size_t index)
{
    TrackIOEntry& entry = m_trackIOEntries[index];
    entry.reader = std::move(reader);
    entry.source = std::make_shared<OzmMediaFileSliceReaderAdapter>(entry.reader, index);
    if (const auto sound = qv_track_cast<SoundTrackInfo>(currentTrackInfo(index)))
        entry.source = setupAudioTrackSource(entry.source, *sound);
}

// Decides by the wrapping whether the sound slices have to be regrouped. Encodings and wrappings
// that are not listed throw, so an unsupported track fails during setup and not in the middle of
// reading.
DataIO::ElementUnitSource_ptr OzmSourceProcessor::Impl::setupAudioTrackSource(DataIO::ElementUnitSource_ptr source,
                                                                              const SoundTrackInfo& track) const
{
    const auto encoding = track.m_soundEssenceEncoding;
    KIV_ENFORCE(encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED ||
                    encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF ||
                    encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E,
                NotImplemented,
                L"Only uncompressed or Dolby E audio media is currently supported in the OzmSourceProcessor.");
    switch (track.m_soundEssenceWrapping) {
    case SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382:
    case SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382: {
        // A track without wave data gets it computed from rate, channels and bit depth, because
        // the aligning source needs the block size.
        const WaveData waveData = track.m_waveData ? *track.m_waveData
                                                   : SoundTrackInfoHandler::constructWaveData(track.m_audioSamplingRate,
                                                                                              track.m_channelsCount,
                                                                                              track.m_quantizationBits);
        // The edit rate is that of the whole asset, not of the sound track, so the units match the
        // steps in which pushUnits() advances all tracks.
        return std::make_shared<DataIO::PCMAligningProxySource>(std::move(source), waveData.m_blockAlign,
                                                                track.m_audioSamplingRate,
                                                                AssetInfoHandler::computeEditRate(*m_targetAssetInfo));
    }
    // Slices with this wrapping are passed on unchanged.
    case SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331: return source;
    default: KIV_THROW(NotImplemented, L"The only sound essence encoding supported is uncompressed");
    }
}

// Runs once, on the first iteration after the preload. Outputs and sinks should be settled by
// then, because the pre-charge counts are taken here from the current track infos and only for
// tracks that have a sink.
void OzmSourceProcessor::Impl::initializeTrackReaders()
{
    for (std::size_t i = 0; i < m_trackIOEntries.size(); ++i) {
        const TrackCapability& chosen = m_trackCapabilityChoices.at(i).m_chosenCapability;
        // Only this mode has an entry to look up by package; at() throws if that reader was never
        // created.
        if (chosen.mode == VoskAccessMode_SampleMapper)
            m_sampleMapperReaders.at(chosen.trackInfo->m_packageUID)
                ->setStreamSource(m_container->streamSource(chosen.trackInfo->m_mediaFile));
    }

    const Rational32 editRate = AssetInfoHandler::computeEditRate(*m_targetAssetInfo);
    for (std::size_t i = 0; i < m_trackIOEntries.size(); ++i) {
        TrackIOEntry& entry = m_trackIOEntries[i];
        if (!entry.sink)
            continue;
        const EssenceTrackInfo_const_ptr track = currentTrackInfo(i);
        KIV_ENFORCE(track->m_framePreCharge.has_value(), InvalidValue, L"Frame precharge was not set in track " << i);
        // Counted in units of the asset's edit rate: 1/5 s at 25 units per second gives 5. A
        // negative pre-charge counts as 0, since the cast would otherwise yield a huge number.
        entry.pendingPreChargeUnits = static_cast<std::uint64_t>(
            std::max<Core::Int64>(Core::convertSecondsToUnits(*track->m_framePreCharge, editRate), 0));
    }
    chooseMasterTrackAndDurations();
}

// Returns true as long as it wants to be called again. An abort request is looked at before
// anything else, so it takes effect at the next call and not within a running one.
bool OzmSourceProcessor::Impl::nextIteration()
{
    if (m_abortRequested) {
        closeAllOutputTrackSinks();
        return false;
    }
    if (m_initializationState != FULLY_INITIALIZED) {
        initialize();
        // Returns without pushing, which gives the caller the chance to define outputs and
        // register sinks.
        return true;
    }
    if (!m_trackReadersInitialized) {
        initializeTrackReaders();
        m_trackReadersInitialized = true;
    }
    // The end of the master track ends the whole run, even if other tracks still have data. The
    // index test covers the case that no entry is the master.
    if (m_masterTrackIndex < m_trackIOEntries.size() && m_trackIOEntries[m_masterTrackIndex].source->endOfStream()) {
        VANTREL_LOG_INFO(L"OzmSourceProcessor's master track with index '" << m_masterTrackIndex << L"' has finished.");
        closeAllOutputTrackSinks();
        return false;
    }
    return pushUnits();
}

// Lets the tracks with the largest remaining pre-charge go first until the others have caught up.
// With 3 and 1 units pending, the first track pushes alone for two passes, then both push
// together. Once all counts are 0, every live track pushes in every pass.
bool OzmSourceProcessor::Impl::pushUnits()
{
    const auto isLive = [](const TrackIOEntry& entry) {
        return entry.sink && !entry.truncated && !entry.source->endOfStream();
    };
    // A track that has ended cannot push its surplus any more, and must not hold the others back.
    std::uint64_t lead = 0;
    // Found before the pass starts, so the counts that are lowered during the pass do not change
    // whose turn it is.
    for (const TrackIOEntry& entry : m_trackIOEntries) {
        if (isLive(entry))
            lead = std::max(lead, entry.pendingPreChargeUnits);
    }

    bool finished = true;
    for (std::size_t i = 0; i < m_trackIOEntries.size(); ++i) {
        TrackIOEntry& entry = m_trackIOEntries[i];
        if (!entry.sink || entry.truncated)
            continue;
        // The sink may have been closed in an earlier pass, so it is asked first and closed only
        // once.
        if (entry.source->endOfStream()) {
            if (!entry.sink->closed()) {
                VANTREL_LOG_INFO(L"OzmSourceProcessor is about to close a sink for track index '"
                                 << i << L"'. Processed edit units for track: " << entry.processedEditUnits << L".");
                entry.sink->close();
            }
            continue;
        }
        if (entry.pendingPreChargeUnits == lead) {
            try {
                std::optional<DataIO::ElementUnit> unit = entry.source->read();
                KIV_ENFORCE(unit.has_value(), IOError, L"OzmSourceProcessor null element unit is not expected.");
                entry.sink->write(std::move(*unit));
            } catch (const Exceptions::NotEnoughData& exception) {
                // A track that delivers nothing at all is an error. One that breaks off later is
                // treated as truncated: what was written stays, and the other tracks go on.
                if (entry.processedEditUnits == 0)
                    KIV_THROW(IOError, L"Could not read any sample for track index " << i << L".");
                VANTREL_LOG_WARN(L"Truncated media was detected as OzmSourceProcessor could not read sample for track "
                                 L"index '"
                                 << i << L"' for edit unit " << entry.processedEditUnits << L": " << exception.what()
                                 << L".");
                entry.sink->close();
                // The source need not report its end after a failed read, so this flag is what
                // keeps the track out of later passes.
                entry.truncated = true;
                continue;
            }
            ++entry.processedEditUnits;
            if (entry.pendingPreChargeUnits > 0)
                --entry.pendingPreChargeUnits;
        }
        // Also reached by a track that only waited in this pass, because it still has units to
        // push. With no live track left, or no sink at all, the method returns false.
        finished = false;
    }
    return !finished;
}

// Used both for an abort and for the regular end, so sinks that pushUnits() has already closed are
// passed over.
void OzmSourceProcessor::Impl::closeAllOutputTrackSinks()
{
    VANTREL_LOG_INFO(L"OzmSourceProcessor is about to close all tracks.");
    // Sinks can only be registered after the preload, so before that there is nothing to close.
    if (m_initializationState != FULLY_INITIALIZED)
        return;
    for (std::size_t i = 0; i < m_trackIOEntries.size(); ++i) {
        TrackIOEntry& entry = m_trackIOEntries[i];
        if (entry.sink && !entry.sink->closed()) {
            VANTREL_LOG_INFO(L"OzmSourceProcessor closing track index '"
                             << i << L"'. Processed edit units for this track: " << entry.processedEditUnits << L".");
            entry.sink->close();
        }
    }
}

OzmSourceProcessor::OzmSourceProcessor(std::wstring name, const MediaSessionInternal& session,
                                       AssetInfo_const_ptr sourceAssetInfo)
    : CompleteSourcePushProcessor(session), VantrelObjectHelper(std::move(name)),
      m_impl(std::make_unique<Impl>(*this, session, std::move(sourceAssetInfo)))
{
}

// Defined here, where Impl is a complete type, as std::unique_ptr needs for deleting it.
OzmSourceProcessor::~OzmSourceProcessor() = default;

// The processor is its own push output; the call only adds the check that the preload is done.
PushOutput& OzmSourceProcessor::pushOutput()
{
    m_impl->checkPreloaded();
    return *this;
}

AssetInfo_const_ptr OzmSourceProcessor::outputAssetInfo() const
{
    m_impl->checkPreloaded();
    return m_impl->m_targetAssetInfo;
}

// The overrides are read while the target asset info is built, so they have to be set before the
// iteration that preloads.
void OzmSourceProcessor::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    m_impl->m_sourceOverrides = std::move(overrides);
}

// Like the overrides, this only has an effect before the preload. An empty rule map leaves all
// track types eligible for the search.
void OzmSourceProcessor::forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules)
{
    m_impl->m_forceDetectBoundedEditUnitSize = true;
    m_impl->m_deepSearchByTrackType = rules;
}

std::vector<EssenceTrackInfo_const_ptr> OzmSourceProcessor::outputCapabilities(std::size_t trackIndex) const
{
    // Checked ahead of checkTrackIndex(), which tests the same state, so that the caller gets the
    // more specific message.
    KIV_ENFORCE(m_impl->m_initializationState == Impl::FULLY_INITIALIZED, InvalidState,
                L"OzmSourceProcessor must be preloaded before being able to express its tracks capabilities.");
    m_impl->checkTrackIndex(trackIndex, false);
    std::vector<EssenceTrackInfo_const_ptr> capabilities;
    for (const TrackCapability& capability : m_impl->m_trackCapabilityChoices.at(trackIndex).m_trackCapabilities)
        capabilities.push_back(capability.trackInfo);
    return capabilities;
}

// Switches a track to one of the formats from outputCapabilities(). Asking for the format already
// in use keeps the reader; any other listed one gets a new reader and source. A reader position
// reached before the switch is not carried over here.
void OzmSourceProcessor::defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo)
{
    m_impl->checkTrackIndex(trackIndex, false);
    TrackCapabilityChoiceStatus& status = m_impl->m_trackCapabilityChoices.at(trackIndex);
    const auto& capabilities = status.m_trackCapabilities;
    const auto found = std::find_if(capabilities.begin(), capabilities.end(), [&](const TrackCapability& capability) {
        // Compared by value, so a copy of a listed info is accepted, and a null one matches
        // nothing and is refused. The mode is not compared: of two capabilities with equal infos
        // the first in the list is taken.
        return preferredTrackInfo && *capability.trackInfo == *preferredTrackInfo;
    });
    KIV_ENFORCE(found != capabilities.end(), OperationNotAllowed,
                L"Cannot define the output of processor track with a TrackInfo that is not listed.");

    if (!status.m_chosenCapability.trackInfo || !(*found->trackInfo == *status.m_chosenCapability.trackInfo)) {
        // A copy: rebuilding the reader may change the capabilities that `found` points into.
        const TrackCapability chosen = *found; // NOLINT(performance-unnecessary-copy-initialization)
        IMediaFileSliceReader_ptr reader = m_impl->rebuildTrackReader(trackIndex, status, chosen);
        // Stored after the rebuild, so an exception there keeps the old choice, and before
        // setupTrackSource(), which reads it to pick the sound source.
        status.m_chosenCapability = chosen;
        m_impl->setupTrackSource(std::move(reader), trackIndex);
    }
    VANTREL_LOG_INFO(L"OzmSourceProcessor defineOutput was called for track index = "
                     << trackIndex << L", id = " << m_impl->sourceTrack(trackIndex).m_trackID << L". Using "
                     << status.m_chosenCapability.toString() << L".");
}

bool OzmSourceProcessor::nextIteration()
{
    return m_impl->nextIteration();
}

// Only leaves a request, which nextIteration() acts on by closing the sinks. The result is true
// even if the run has already ended.
bool OzmSourceProcessor::attemptToAbort()
{
    m_impl->m_abortRequested = true;
    return true;
}

// Reports the track that is furthest behind: counts of 10 and 8 give 8. Without any sink the
// result is 0.
std::uint64_t OzmSourceProcessor::processedEditUnitsCount()
{
    // Tracks that nobody reads would otherwise hold the progress at 0.
    std::optional<std::uint64_t> least;
    for (const TrackIOEntry& entry : m_impl->m_trackIOEntries) {
        if (entry.sink && (!least || entry.processedEditUnits < *least))
            least = entry.processedEditUnits;
    }
    return least.value_or(0);
}

bool OzmSourceProcessor::isPreloaded() const
{
    return m_impl->m_initializationState == Impl::FULLY_INITIALIZED;
}

// Replaces an earlier sink without closing it. A null sink takes the track out of the pushing, as
// if none had been registered.
void OzmSourceProcessor::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    m_impl->checkTrackIndex(trackIndex, false);
    m_impl->m_trackIOEntries[trackIndex].sink = std::move(sink);
}

// Null if no sink has been registered for the track.
DataIO::ElementUnitSink_ptr OzmSourceProcessor::outputTrackSink(std::size_t trackIndex)
{
    m_impl->checkTrackIndex(trackIndex, true);
    return m_impl->m_trackIOEntries[trackIndex].sink;
}

std::size_t OzmSourceProcessor::trackCount() const
{
    m_impl->checkPreloaded();
    return m_impl->m_targetAssetInfo->m_tracks.size();
}

// Reflects the capability chosen in defineOutput(), so it can differ from the same track in
// outputAssetInfo().
EssenceTrackInfo_const_ptr OzmSourceProcessor::trackInfo(std::size_t trackIndex) const
{
    m_impl->checkTrackIndex(trackIndex, true);
    return m_impl->currentTrackInfo(trackIndex);
}

} // namespace Vantrel::Processors::Ozm

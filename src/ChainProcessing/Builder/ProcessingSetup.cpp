/*
 * Decides which source tracks reach the target and in what form, first for pictures, then for
 * sound, then for data. For each kind, a routine maps the source's tracks to target descriptions,
 * lets the builder customise them, drops mappings left without a target and creates an injector
 * for the rest. adoptRoutine then discards the unused sources and stores the injector in
 * m_injectors. The order matters: the edit rate found for the picture steers sound and data, and
 * channels are numbered once silent tracks have been inserted. All of it relies on the decorators
 * that buildSourceLayer puts around the source.
 */
#include "ChainProcessing/Builder/BaseProcessingChainBuilderImpl.h"

#include "ChainProcessing/Builder/TargetTrackInfo.h"
#include "ChainProcessing/FillEssence.h"
#include "ChainProcessing/Injectors/CombinedChainInjector.h"
#include "ChainProcessing/Injectors/PCMMultiplexerChainInjector.h"
#include "DataIO/ElementUnitSink.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/DataTrackInfo.h"
#include "Model/TrackCast.h"
#include "PresetsAndOverrides/Utilities.h"
#include "Processors/Decorators/SourceProcessorMetadataModifier.h"
#include "Processors/Decorators/SourceProcessorTrackInserter.h"

#include <Vantrel/IMediaAsset.h>

#include <algorithm>
#include <atomic>
#include <optional>

namespace Vantrel::ChainProcessing {

namespace {

/// Takes the units of a track that nobody wants.
class DroppingSink final : public DataIO::ElementUnitSink {
public:
    void write(DataIO::ElementUnit&&) override {}
    void close() override { m_closed = true; }
    bool closed() const override { return m_closed; }

private:
    // Atomic, so that closed() can be asked on another thread than the one that closes the sink.
    std::atomic<bool> m_closed = false;
};

// Gives null for a track of another kind, which mapTracks uses as its filter.
template <typename Track>
std::shared_ptr<const Track> viewAs(const EssenceTrackInfo_const_ptr& track)
{
    if constexpr (TrackPart<Track>)
        return qv_track_cast<Track>(track);
    else
        return std::dynamic_pointer_cast<const Track>(track);
}

/// One mapping for each of the output's tracks of a kind, to what `createTarget(track, index)` makes of it.
template <typename Track, typename CreateTarget>
std::vector<TrackMapping<Track>> mapTracks(const Processors::ProcessorOutput& output, CreateTarget createTarget)
{
    std::vector<TrackMapping<Track>> mappings;
    for (std::size_t index = 0; index < output.trackCount(); ++index) {
        // The index counts all tracks of the output, not just those of this kind: with a picture
        // at 0 and sound at 1 and 2, the sound targets are created with 1 and 2.
        if (const auto track = viewAs<Track>(output.trackInfo(index)))
            mappings.emplace_back(track, createTarget(*track, index));
    }
    return mappings;
}

/// Only the tracks that a job takes need to be read: a Wave target's pictures, and the tracks that a host left out,
/// never are.
void requirePicturesThatAreRead(const PictureTrackInfo& track)
{
    // Runs while the picture mappings are being made, so such a track stops the setup before an
    // injector is created for it.
    if (PictureTrackInfoHandler::isUncompressedOfNoPixelFormat(track))
        KIV_THROW(NotImplemented,
                  L"Track " << track.m_trackID
                            << L" holds uncompressed pictures in a layout that no pixel format names, as the generic "
                               L"uncompressed mapping (SMPTE ST 384) stores them, which are not read: a job can "
                               L"take only the input's other tracks, as a Wave target does, or a host that selects "
                               L"them.");
}

/// Removes the mappings that `keep` turns down, and discards their sources.
template <typename Routine, typename Keep>
void keepMappings(Routine& routine, Keep keep)
{
    for (auto mapping = routine.mappings.begin(); mapping != routine.mappings.end();) {
        if (keep(*mapping)) {
            ++mapping;
            continue;
        }
        // This refers into the mapping itself, so the sources must be copied out before erase
        // destroys it.
        const auto& sources = mapping->m_sourceGroup.m_tracks;
        routine.discardedTracks.insert(routine.discardedTracks.end(), sources.begin(), sources.end());
        // Erasing invalidates the iterator; the one returned already points at the next mapping,
        // so the loop must not advance it again.
        mapping = routine.mappings.erase(mapping);
    }
}

/// Data is never converted, neither to another rate nor to another number of tracks.
bool needsNoConversion(const DataTrackMapping& mapping)
{
    const auto& sources = mapping.m_sourceGroup.m_tracks;
    const auto& targets = mapping.m_targetGroup.m_tracks;
    // With both ends given, std::equal also fails on different lengths: two sources for one target
    // count as a conversion, whatever their rates. A null target counts as one too.
    return std::equal(
        sources.begin(), sources.end(), targets.begin(), targets.end(),
        [](const auto& source, const auto& target) { return target && source->m_editRate == target->m_editRate; });
}

/// How the target's sound is interleaved.
struct Multiplex {
    unsigned channelsPerTrack = 0;
    unsigned numberOfTracks = 0;
};

// Weighs what the target asset demands against what the preset asks for. Without a structure
// preset the demand stands, which may be none. Without a demand the preset decides, and with both
// they have to agree.
std::optional<Multiplex> chooseMultiplex(const std::optional<Multiplex>& required,
                                         const PresetsAndOverrides::TargetPresets* presets)
{
    const auto structure = presets ? PresetsAndOverrides::Utilities::findAudioPresets(*presets) : nullptr;
    if (!structure)
        return required;

    const Multiplex wanted{structure->m_channelsPerAudioTrack, structure->m_numberOfAudioTracks};
    // One channel per track needs no interleaving: a preset of 8 tracks with 1 channel gives no
    // multiplex, one of 4 tracks with 2 channels gives {2, 4}.
    if (!required)
        return wanted.channelsPerTrack > 1 ? std::optional(wanted) : std::nullopt;

    // The preset cannot override the target asset: any difference in tracks or channels ends the
    // setup instead of being adjusted quietly.
    KIV_ENFORCE(wanted.numberOfTracks == required->numberOfTracks, InvalidStructure,
                L"A TargetAudioChannelStructure preset has been specified requesting "
                    << wanted.numberOfTracks << L" audio tracks but the current target asset requires "
                    << required->numberOfTracks << L" audio tracks.");
    KIV_ENFORCE(wanted.channelsPerTrack == required->channelsPerTrack, InvalidStructure,
                L"A TargetAudioChannelStructure preset has been specified requesting "
                    << wanted.channelsPerTrack << L" audio channels per track but the current target asset requires "
                    << required->channelsPerTrack << L" audio channels per track.");
    return required;
}

std::uint64_t highestChannelOrder(const Processors::ProcessorOutput& output)
{
    // Remains 0 if there is no sound track or none has channel data yet, so numbering then starts
    // at 0.
    std::uint64_t highest = 0;
    for (std::size_t index = 0; index < output.trackCount(); ++index) {
        if (const auto track = qv_track_cast<SoundTrackInfo>(output.trackInfo(index))) {
            for (const SoundChannelData& channel : track->m_channelData)
                highest = std::max(highest, channel.channelOrder);
        }
    }
    return highest;
}

} // namespace

void BaseProcessingChainBuilderImpl::setupProcessing()
{
    // Picture comes first, because sound and data follow the rate of the target picture.
    defineSourcePictureOutput(*m_sourceProcessor);
    const Processors::PushOutput& output = m_sourceProcessor->pushOutput();
    // A starting value from the source, which the picture routine replaces by the target's rate.
    // It stays in force for sound and data if the source has no picture.
    Rational32 editRate = AssetInfoHandler::computeEditRate(*m_sourceAssetInfo);
    auto picture = createPictureProcessingRoutine(output, editRate);
    // Copied, because adoptRoutine consumes the routine while the sound routine still has to look
    // at the pictures.
    const PictureTrackMappings pictures = picture.mappings;
    adoptRoutine(std::move(picture));

    defineSourceSoundOutput(*m_sourceProcessor, editRate);
    std::vector<SoundTrackInfo_ptr> silentTracks;
    auto sound = createSoundProcessingRoutine(output, editRate, pictures, silentTracks);
    // Silent tracks enter the source after the sound mappings are complete; inserted earlier, they
    // could be mapped a second time as ordinary source tracks.
    for (const SoundTrackInfo_ptr& track : silentTracks)
        m_trackInserter->addTrack(createFillElementUnitSource(*track), track);
    // Without mappings no sound injector was created, so there is nothing to join a multiplexer
    // to.
    if (!sound.mappings.empty())
        appendMultiplexerIfNeeded(sound.injector);
    adoptRoutine(std::move(sound));
    // Follows the insertion of silent tracks, because the metadata modifier wraps the inserter and
    // its output is what gets numbered. It also follows adoptRoutine, which may have to find
    // discarded tracks by comparing descriptions that numbering rewrites.
    setupSoundOrdering();

    adoptRoutine(createDataProcessingRoutine(output, editRate));
}

template <typename Track>
void BaseProcessingChainBuilderImpl::fastenProcessingMap(ProcessingRoutine<Track>& routine) const
{
    // One target is enough to keep a mapping: a group of {null, track} stays, while {null} or an
    // empty group goes and its sources are discarded. The loop does not stop at the first target,
    // since all of them need validating.
    keepMappings(routine, [&](const TrackMapping<Track>& mapping) {
        bool hasTarget = false;
        for (const auto& target : mapping.m_targetGroup.m_tracks) {
            if (target) {
                validateTargetTrack(*target);
                hasTarget = true;
            }
        }
        return hasTarget;
    });
}

auto BaseProcessingChainBuilderImpl::createPictureProcessingRoutine(const Processors::ProcessorOutput& output,
                                                                    Rational32& editRate) const
    -> ProcessingRoutine<PictureTrackInfo>
{
    ProcessingRoutine<PictureTrackInfo> routine;
    routine.mappings = mapTracks<PictureTrackInfo>(output, [&](const PictureTrackInfo& source, std::size_t index) {
        requirePicturesThatAreRead(source);
        auto target = createTargetPictureTrackInfo(source, targetAsset().videoTemplate(), targetPresets(), index);
        // Hands the target's rate back to setupProcessing. With several pictures the last one
        // mapped decides.
        editRate = target->m_editRate;
        return target;
    });
    if (!routine.mappings.empty())
        customizeTargetPictureTracks(routine.mappings);
    fastenProcessingMap(routine);

    // Checked again, since the step above may have removed the last mapping. The routine then
    // carries just discarded tracks and a null injector, which adoptRoutine accepts.
    if (!routine.mappings.empty())
        routine.injector = createPictureProcessingInjector(routine.mappings);
    return routine;
}

auto BaseProcessingChainBuilderImpl::createSoundProcessingRoutine(const Processors::ProcessorOutput& output,
                                                                  const Rational32& editRate,
                                                                  const PictureTrackMappings& pictures,
                                                                  std::vector<SoundTrackInfo_ptr>& silentTracks) const
    -> ProcessingRoutine<SoundTrackInfo>
{
    // Serves both the source's tracks and the targets that customisation adds. In the second case
    // the added target is passed as its own source, and the result replaces it.
    const auto createTarget = [&](const SoundTrackInfo& source, std::size_t index) {
        return createTargetSoundTrackInfo(source, editRate, targetAsset().audioTemplate(), targetPresets(), index);
    };
    ProcessingRoutine<SoundTrackInfo> routine;
    routine.mappings = mapTracks<SoundTrackInfo>(output, createTarget);
    const std::size_t sourceTrackCount = routine.mappings.size();

    // Also without any sound: the target may ask for silence.
    std::vector<SoundTrackInfo_const_ptr> droppedTracks;
    // A track taken whole skips customisation, so nothing is added or dropped for it and both
    // lists stay empty.
    if (!takesSoundTrackWhole(routine.mappings, pictures, output))
        customizeTargetSoundTracks(routine.mappings, silentTracks, droppedTracks);
    fastenProcessingMap(routine);
    // Customisation has already taken these out of the mappings, so keepMappings cannot have seen
    // them. They join the list here so that adoptRoutine discards them as well.
    routine.discardedTracks.insert(routine.discardedTracks.end(), droppedTracks.begin(), droppedTracks.end());

    // What the customisation added gets the rate, the label and the presets like the rest.
    for (const SoundTrackInfo_ptr& track : silentTracks)
        track->m_editRate = editRate;
    for (std::size_t added = sourceTrackCount; added < routine.mappings.size(); ++added) {
        auto& targets = routine.mappings[added].m_targetGroup.m_tracks;
        for (std::size_t index = 0; index < targets.size(); ++index) {
            if (targets[index])
                targets[index] = createTarget(*targets[index], index);
        }
    }

    if (!routine.mappings.empty())
        routine.injector = createSoundProcessingInjector(routine.mappings);
    return routine;
}

/// Data that goes to the target is known only once the sound is settled, so any data track of the source counts.
bool BaseProcessingChainBuilderImpl::takesSoundTrackWhole(const SoundTrackMappings& mappings,
                                                          const PictureTrackMappings& pictures,
                                                          const Processors::ProcessorOutput& output) const
{
    // Guards the front() calls below: whole means exactly one source going to exactly one target
    // that is present. Two tracks, or one that is split, are turned down before the target is
    // asked.
    if (mappings.size() != 1 || mappings.front().m_sourceGroup.m_tracks.size() != 1 ||
        mappings.front().m_targetGroup.m_tracks.size() != 1 || !mappings.front().m_targetGroup.m_tracks.front())
        return false;
    bool withData = false;
    for (std::size_t index = 0; index < output.trackCount(); ++index)
        withData = withData || viewAs<DataTrackInfo>(output.trackInfo(index)) != nullptr;
    // Data in the source does not matter to a target that cannot hold any.
    withData = withData && targetTrackKindSupported(TrackInfo::ASSETINFO_TRACKTYPE_DATA);
    return targetTakesSoundTrackWhole(*mappings.front().m_sourceGroup.m_tracks.front(),
                                      *mappings.front().m_targetGroup.m_tracks.front(), pictures, withData);
}

auto BaseProcessingChainBuilderImpl::createDataProcessingRoutine(const Processors::ProcessorOutput& output,
                                                                 const Rational32& editRate) const
    -> ProcessingRoutine<DataTrackInfo>
{
    ProcessingRoutine<DataTrackInfo> routine;
    routine.mappings = mapTracks<DataTrackInfo>(output, [&](const DataTrackInfo& source, std::size_t index) {
        return createTargetDataTrackInfo(source, editRate, targetPresets(), index);
    });
    if (!routine.mappings.empty())
        customizeTargetDataTracks(routine.mappings);
    fastenProcessingMap(routine);

    // Counted after mappings without a target have gone, so the warning concerns just data that
    // the target wanted. Of three tracks, one without a target and one at another rate, two are
    // wanted and one is left, which logs one warning.
    const std::size_t wantedMappings = routine.mappings.size();
    keepMappings(routine, needsNoConversion);
    if (routine.mappings.size() < wantedMappings)
        VANTREL_LOG_WARN(L"A data track is left out of the target, as it cannot be converted to the edit rate "
                         << editRate << L".");

    if (!routine.mappings.empty())
        routine.injector = createDataProcessingInjector(routine.mappings);
    return routine;
}

// Takes the routine by value, as it moves the injector out. Discarded tracks are dealt with before
// the injector is stored, so their sinks are in place by the time it joins the others.
template <typename Track>
void BaseProcessingChainBuilderImpl::adoptRoutine(ProcessingRoutine<Track> routine)
{
    for (const EssenceTrackInfo_const_ptr& track : routine.discardedTracks) {
        const std::size_t index = discardSourceTrack(*track);
        // An injector takes the tracks of its kind that have no sink. Without one the source is spared the work.
        if (routine.injector)
            m_sourceProcessor->pushOutput().registerOutputTrackSink(index, std::make_shared<DroppingSink>());
    }
    // Ownership passes to m_injectors. Without an injector the routine leaves no trace but its
    // discarded tracks.
    if (routine.injector)
        m_injectors.push_back({std::move(routine.injector)});
}

/// Finds the track by the identity of its description or, if that has been copied on the way, by its value.
std::size_t BaseProcessingChainBuilderImpl::discardSourceTrack(const EssenceTrackInfo& track)
{
    const Processors::PushOutput& output = m_sourceProcessor->pushOutput();
    std::optional<std::size_t> found;
    for (std::size_t index = 0; index < output.trackCount(); ++index) {
        EssenceTrackInfo_const_ptr candidate = output.trackInfo(index);
        // The mappings hold the views that viewAs made, so the candidate has to be cast the same
        // way, or its address could differ from that of the same track.
        if (auto picture = qv_track_cast<PictureTrackInfo>(candidate))
            candidate = picture;
        else if (auto sound = qv_track_cast<SoundTrackInfo>(candidate))
            candidate = sound;

        // Identity settles the search at once, even after an equal track has been found.
        if (candidate.get() == &track) {
            found = index;
            break;
        }
        // Tracks already discarded are passed over, so that equal descriptions are used up one by
        // one. If tracks 1 and 2 are equal and both are discarded by value, the first call takes
        // 2, as the last match wins, and the second call takes 1.
        if (!isSourceTrackDiscarded(index) && *candidate == track)
            found = index;
    }
    KIV_ENFORCE(found.has_value(), Assertion, L"A discarded track is not one of the source's.");
    m_discardedSourceTracks.insert(*found);
    return *found;
}

void BaseProcessingChainBuilderImpl::appendMultiplexerIfNeeded(std::unique_ptr<IChainInjector>& soundInjector)
{
    // Filled in first, because the call below writes the demanded numbers into its two members. It
    // is emptied again if the target demands nothing.
    std::optional<Multiplex> required = Multiplex{};
    if (!targetRequiresPCMMultiplexing(required->channelsPerTrack, required->numberOfTracks))
        required.reset();
    const std::optional<Multiplex> multiplex = chooseMultiplex(required, targetPresets());
    if (!multiplex)
        return;

    auto multiplexer = std::make_unique<PCMMultiplexerChainInjector>(mediaSession(), multiplex->channelsPerTrack,
                                                                     multiplex->numberOfTracks);
    // Does not own the multiplexer, and must be taken before the move. The object then belongs to
    // the combined injector, which setupProcessing passes on to m_injectors.
    m_pcmMultiplexer = multiplexer.get();
    soundInjector = combine(std::move(soundInjector), std::move(multiplexer));
}

/// Numbers the channels, so that the target gets them in the source's order however they are split on the way.
void BaseProcessingChainBuilderImpl::setupSoundOrdering()
{
    std::uint64_t trackOrder = 0;
    // Read before the loop, which overwrites the channel orders. With a highest order of 0, two
    // stereo tracks get channels 0 and 1, then 2 and 3, under track orders 0 and 1.
    std::uint64_t channelOrder = highestChannelOrder(m_metadataModifier->pushOutput());
    for (std::size_t index = 0; index < m_metadataModifier->pushOutput().trackCount(); ++index) {
        if (!qv_track_cast<SoundTrackInfo>(m_metadataModifier->pushOutput().trackInfo(index)))
            continue;

        SoundTrackInfo& track = *qv_track_cast<SoundTrackInfo>(&m_metadataModifier->customizeOutputTrackInfo(index));
        // A track without channel data gets one entry for each channel. Existing data is kept, but
        // must match the channel count, or some channels would go without a number.
        if (track.m_channelData.empty())
            track.m_channelData.resize(track.m_channelsCount);
        KIV_ENFORCE(track.m_channelData.size() == track.m_channelsCount, InvalidStructure,
                    L"SoundTrackInfo sound channel data size doesn't match track's channels count.");
        for (SoundChannelData& channel : track.m_channelData) {
            channel.trackOrder = trackOrder;
            channel.channelOrder = channelOrder++;
        }
        // Counts sound tracks alone, so pictures or data between them leave no gaps.
        ++trackOrder;
    }
}

} // namespace Vantrel::ChainProcessing

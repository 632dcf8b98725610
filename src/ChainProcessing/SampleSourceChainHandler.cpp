#include "ChainProcessing/SampleSourceChainHandler.h"

#include "ChainProcessing/FillEssence.h"
#include "ChainProcessing/Managers/GenericChainManager.h"
#include "ChainProcessing/Source/TimelineSectionChainSourceProvider.h"
#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "ChainProcessing/Strategies/SoundProcessingStrategy.h"
#include "ChainProcessing/Target/ExternalChainTargetProvider.h"
#include "Core/TimeUtils.h"
#include "DataIO/IdealPPASize.h"
#include "DataIO/Interop.h"
#include "DataIO/PushPullAdapter.h"
#include "DataIO/PushPullAdapterManipulator.h"
#include "DataIO/Sound/BlockAlign.h"
#include "DataIO/Sound/SoundCadence.h"
#include "DataIO/Sources/BoundedProxyElementUnitSource.h"
#include "EditList/CodedFills.h"
#include "EditList/EditClip.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/TimelineSection.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/EditList/EditSampleSourceAdapter.h"
#include "Sample/SampleBasedInputAsset.h"
#include "Sample/SampleBasedPushOutputAsset.h"

#include <Vantrel/IEventNotifier.h>
#include <Vantrel/JobDefinition.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

namespace Vantrel::ChainProcessing {

using Processors::EditList::EditSampleSourceAdapter;

namespace {

/// Which channels of a source track go to which mezzanine track, and which target track of the inner chain carries
/// them. Channels that no mezzanine track takes have no mezzanine track index.
struct SourceTrackRef {
    std::uint32_t m_firstChannel = 0;
    std::uint32_t m_channelCount = 0;
    std::shared_ptr<std::size_t> m_mezzanineTrackIndex;
    std::size_t m_targetTrackIndex = 0;

    std::uint32_t endChannel() const { return m_firstChannel + m_channelCount; }
};

/// Sorted by first channel, without overlaps.
using SourceTrackRefs = std::vector<SourceTrackRef>;

/// The units of one mezzanine track as the inner chain delivers them, ending after the clip's length. Once the last
/// one has been read the rest of the inner chain's track goes nowhere, so that the chain can run to its own end.
/// Sound whose edit units are samples comes in runs of them, counted by their samples, and the run that passes the
/// clip's end is cut there. Sound in frames of a fractional number of samples may end its last frame with the first
/// sample of the frame after it, where the source has one. Read on one thread; the inner chain writes into the queue
/// on another.
class MutableSliceSource final : public DataIO::ElementUnitSource {
public:
    /// A `blockAlign` of 0 counts a unit an edit unit. `nextSampleBytes`, where not 0, are the bytes of the sample
    /// after the clip's frames, which the last one ends with.
    MutableSliceSource(DataIO::PushPullAdapter_ptr adapter, std::uint64_t units, std::uint64_t blockAlign,
                       std::uint64_t nextSampleBytes)
        : m_pushPullAdapter(std::move(adapter)), m_units(units), m_remainingUnits(units), m_blockAlign(blockAlign),
          m_nextSampleBytes(nextSampleBytes)
    {
    }

    void attach(std::shared_ptr<EditSampleSourceAdapter> adapter, std::size_t targetTrackIndex)
    {
        const std::lock_guard lock(m_mutex);
        m_sampleSourceAdapter = std::move(adapter);
        m_targetTrackIndex = targetTrackIndex;
    }

    bool hasRemainingUnits() const { return m_remainingUnits > 0; }
    /// Those of the clip.
    std::uint64_t units() const { return m_units; }

    std::optional<DataIO::ElementUnit> read() override
    {
        if (m_remainingUnits == 0)
            return DataIO::ElementUnit();
        std::optional<DataIO::ElementUnit> unit = m_pushPullAdapter->read();
        if (!unit || unit->empty())
            return unit;
        const std::uint64_t units = DataIO::editUnitsOf(unit->size(), m_blockAlign);
        if (units < m_remainingUnits) {
            m_remainingUnits -= units;
            return unit;
        }
        if (units > m_remainingUnits)
            unit = leading(std::move(*unit), m_remainingUnits * m_blockAlign);
        else if (m_nextSampleBytes)
            unit = withNextSample(std::move(*unit));
        m_remainingUnits = 0;
        dropTheRest();
        return unit;
    }

    bool endOfStream() const override { return m_remainingUnits == 0 || m_pushPullAdapter->endOfStream(); }

    /// Mutes the target track, which closes the queue, and empties the queue, so that a write that waits for room
    /// returns and drops its unit.
    void dropTheRest()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_sampleSourceAdapter)
                m_sampleSourceAdapter->muteTrack(m_targetTrackIndex);
        }
        m_pushPullAdapter->close();
        m_pushPullAdapter->clear();
    }

private:
    /// The concatenation of the clips brings each join to the sample that the frames before it round down to. A clip
    /// whose frames hold fewer samples than its place there takes the sample that follows them in its source, rather
    /// than a sample that its source never had there; one that holds more loses the sample again.
    DataIO::ElementUnit withNextSample(DataIO::ElementUnit&& unit)
    {
        const std::optional<DataIO::ElementUnit> next = m_pushPullAdapter->read();
        if (!next || next->size() < m_nextSampleBytes)
            return std::move(unit);
        const DataIO::ElementUnit::Metadata metadata = unit.metadata();
        DataIO::Chain samples = unit.extractChainData();
        samples.push_back(next->contiguousBuffer().subSlice(0, m_nextSampleBytes));
        return DataIO::ElementUnit(std::move(samples), metadata);
    }

    static DataIO::ElementUnit leading(DataIO::ElementUnit&& unit, std::uint64_t bytes)
    {
        const DataIO::ElementUnit::Metadata metadata = unit.metadata();
        DataIO::Chain whole = unit.extractChainData();
        DataIO::Chain kept;
        whole.chopBegin(bytes, kept);
        return DataIO::ElementUnit(std::move(kept), metadata);
    }

    const DataIO::PushPullAdapter_ptr m_pushPullAdapter;
    const std::uint64_t m_units;
    std::uint64_t m_remainingUnits;
    const std::uint64_t m_blockAlign;
    const std::uint64_t m_nextSampleBytes;
    std::mutex m_mutex;
    std::shared_ptr<EditSampleSourceAdapter> m_sampleSourceAdapter;
    std::size_t m_targetTrackIndex = 0;
};

/// Counts the edit units that the inner chain hands to the queue of a mezzanine track, written on the inner chain's
/// thread: a unit each, or the samples of sound that comes in runs of them. Asked to, it also notes the units of the
/// clip, those that the track's source delivers, as long as they stay within the bytes that a composition keeps of
/// its fillers, and whether the units that it is handed all repeat the first few over and over.
class CountingSink final : public DataIO::ElementUnitSink {
public:
    /// A `blockAlign` of 0 counts a unit an edit unit.
    CountingSink(DataIO::ElementUnitSink_ptr sink, std::uint64_t blockAlign)
        : m_sink(std::move(sink)), m_blockAlign(blockAlign)
    {
    }

    /// `period`: after how many of the units that it is handed those of the clip may repeat, 0 for never; it then keeps
    /// that many, whatever the bytes of the rest.
    void noteClip(std::uint64_t units, std::uint64_t period)
    {
        const std::lock_guard lock(m_mutex);
        m_clipUnits = units;
        m_period = period;
        m_repeats = period > 0;
    }

    void write(DataIO::ElementUnit&& elementUnit) override
    {
        note(elementUnit);
        m_units += unitsIn(elementUnit);
        m_sink->write(std::move(elementUnit));
    }

    void close() override { m_sink->close(); }
    bool closed() const override { return m_sink->closed(); }

    std::uint64_t units() const { return m_units; }

    /// All of the clip's units as they were written, if they were noted and all fitted; once.
    std::optional<EditList::CodedFills::Units> takeClip()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_clipUnits || m_overflow || m_notedUnits < *m_clipUnits)
            return std::nullopt;
        m_clipUnits.reset();
        return std::move(m_noted);
    }

    /// The first period of the clip's units, if the clip held two periods or more and each repeated the first.
    std::optional<EditList::CodedFills::Units> takeRepeated()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_clipUnits || !m_repeats || m_notedWrites < 2 * m_period || m_notedUnits < *m_clipUnits)
            return std::nullopt;
        m_repeats = false;
        return std::move(m_cycle);
    }

private:
    void note(const DataIO::ElementUnit& unit)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_clipUnits || m_notedUnits >= *m_clipUnits)
            return;
        if (unit.empty())
            m_repeats = false;
        else if (m_notedWrites < m_period)
            m_cycle.push_back(unit.clone());
        else if (m_repeats)
            m_repeats = sameBytes(unit, m_cycle[m_notedWrites % m_period]);
        if (!unit.empty())
            ++m_notedWrites;
        m_notedUnits += unitsIn(unit);
        if (m_overflow)
            return;
        m_notedBytes += unit.size();
        if (m_notedBytes > EditList::CodedFills::byteLimit) {
            m_overflow = true;
            m_noted.clear();
            return;
        }
        m_noted.push_back(unit.empty() ? DataIO::ElementUnit() : unit.clone());
    }

    std::uint64_t unitsIn(const DataIO::ElementUnit& unit) const
    {
        return unit.empty() ? 0 : DataIO::editUnitsOf(unit.size(), m_blockAlign);
    }

    static bool sameBytes(const DataIO::ElementUnit& unit, const DataIO::ElementUnit& other)
    {
        if (unit.size() != other.size())
            return false;
        const DataIO::Slice bytes = unit.contiguousBuffer();
        const DataIO::Slice otherBytes = other.contiguousBuffer();
        return std::ranges::equal(bytes.bytes(), otherBytes.bytes());
    }

    const DataIO::ElementUnitSink_ptr m_sink;
    const std::uint64_t m_blockAlign;
    std::atomic<std::uint64_t> m_units = 0;
    mutable std::mutex m_mutex;
    std::optional<std::uint64_t> m_clipUnits;
    EditList::CodedFills::Units m_noted;
    std::uint64_t m_notedUnits = 0;
    std::uint64_t m_notedWrites = 0; ///< Those of the units that were not empty.
    std::uint64_t m_notedBytes = 0;
    bool m_overflow = false;
    std::uint64_t m_period = 0;
    bool m_repeats = false;
    EditList::CodedFills::Units m_cycle; ///< The first period.
};

/// After how many units of fill those that the inner chain codes into the track repeat, however many a filler has, or
/// 0 where they may not: each comes from the same unit of fill, black or silence, and its coding carries nothing from
/// the units before it. The picture encoders of these families code each picture alone, whichever lane takes it;
/// those of D-10, JFIF and AVC-Intra start each picture's rate control from where the last left it, and long GOPs code
/// groups. Silence follows the cadence of the samples in a unit, which repeats after as many units as the denominator
/// of their number: 1 at 48 kHz and 25 frames a second, 5 at 30000/1001.
std::uint64_t fillUnitPeriod(const EssenceTrackInfo& track)
{
    constexpr PictureEssenceEncodingFamily alone[] = {
        PICTUREESSENCEENCODINGFAMILY_UNCOMPRESSED,
        PICTUREESSENCEENCODINGFAMILY_VC3,
        PICTUREESSENCEENCODINGFAMILY_PRORES,
        PICTUREESSENCEENCODINGFAMILY_DV,
        PICTUREESSENCEENCODINGFAMILY_J2K,
        PICTUREESSENCEENCODINGFAMILY_ACES,
        PICTUREESSENCEENCODINGFAMILY_QVX_UNCOMPRESSED,
    };
    if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(&track))
        return std::ranges::find(alone, PictureTrackInfoHandler::essenceEncodingFamily(*picture)) != std::end(alone)
                   ? 1
                   : 0;
    if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track)) {
        const auto& samples = sound->m_audioSamplingRate;
        const auto& units = track.m_editRate;
        const std::int64_t numerator = std::int64_t{samples.numerator()} * units.denominator();
        const std::int64_t denominator = std::int64_t{samples.denominator()} * units.numerator();
        if (!SoundTrackInfoHandler::isPCMAudio(*sound) || numerator <= 0 || denominator <= 0)
            return 0;
        return static_cast<std::uint64_t>(denominator / std::gcd(numerator, denominator));
    }
    return 0;
}

const SoundTrackInfo& soundOf(const EssenceTrackInfo& track)
{
    return dynamic_cast<const SoundTrackInfo&>(track);
}

/// A part of a sound track for `channels` of its channels, with the sizes that follow from them.
SoundTrackInfo_ptr soundTrackPart(const SoundTrackInfo& whole, std::uint32_t channels)
{
    SoundTrackInfo_ptr part = whole.clone();
    const std::uint32_t wholeChannels = whole.m_channelsCount;
    part->m_channelData.clear();
    part->m_aes3Data.reset();
    if (part->m_waveData) {
        part->m_waveData->m_blockAlign =
            static_cast<std::uint16_t>(part->m_waveData->m_blockAlign / wholeChannels * channels);
        part->m_waveData->m_avgBytesPerSecond = part->m_waveData->m_avgBytesPerSecond / wholeChannels * channels;
    }
    if (part->m_mpegAudioData && part->m_mpegAudioData->m_mpegAudioBitrate)
        *part->m_mpegAudioData->m_mpegAudioBitrate =
            *part->m_mpegAudioData->m_mpegAudioBitrate / wholeChannels * channels;
    part->m_channelsCount = channels;
    return part;
}

} // namespace

class SampleSourceChainHandler::Impl {
public:
    Impl(const wchar_t* name, const EditList::EditListMediaSession& session,
         std::shared_ptr<EditList::TimelineSectionSource> source)
        : m_name(name ? name : L""), m_session(session), m_timelineSectionSource(std::move(source))
    {
        KIV_ENFORCE(m_timelineSectionSource != nullptr, InvalidElement,
                    L"Invalid source being passed to the SampleSourceChainHandler.");
        m_mezzanineFormat = m_session.getContainer().mezzanineFormat();
        if (!m_mezzanineFormat || m_mezzanineFormat->m_tracks.empty())
            return;
        m_frameRate = AssetInfoHandler::computeEditRate(*m_mezzanineFormat);
        for (std::size_t index = 0; index < m_mezzanineFormat->m_tracks.size(); ++index) {
            const EditList::EditClip_const_ptr clip = m_timelineSectionSource->editClip(index);
            if (!clip)
                continue;
            const EssenceTrackInfo& track = *m_mezzanineFormat->m_tracks[index];
            const std::uint64_t runs = runBlockAlign(track);
            if (runs)
                m_runBlockAligns.emplace(index, runs);
            auto adapter = std::make_shared<DataIO::PushPullAdapter>(DataIO::idealPPASize(track),
                                                                     static_cast<std::int32_t>(index));
            adapter->setFollowsMemoryProfile(track.m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_SOUND &&
                                             track.m_trackType != TrackInfo::ASSETINFO_TRACKTYPE_DATA);
            m_handOffs.add(adapter);
            m_pushPullAdapters.emplace(index, adapter);
            const Core::Int64 units = Core::convertSecondsToUnits(clip->length(), track.m_editRate);
            const std::uint64_t nextSample = runs || clip->isFiller() ? 0 : nextSampleBytes(track);
            if (nextSample)
                m_nextSampleRates.push_back(track.m_editRate);
            m_sliceSources.emplace(
                index, std::make_shared<MutableSliceSource>(std::move(adapter),
                                                            static_cast<std::uint64_t>(std::max<Core::Int64>(units, 0)),
                                                            runs, nextSample));
        }
    }

    /// Of PCM in frames that hold a fractional number of samples, whose joins may need the sample after a clip's
    /// frames: the bytes of a sample; 0 for other tracks. A fill needs none, being silence after its frames too.
    static std::uint64_t nextSampleBytes(const EssenceTrackInfo& track)
    {
        const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track);
        if (!sound || !SoundTrackInfoHandler::isPCMAudio(*sound) || SoundTrackInfoHandler::isAES3_331(*sound) ||
            DataIO::editUnitsAreSamples(*sound) || !(sound->m_editRate > 0) ||
            sound->m_audioSamplingRate.denominator() <= 0)
            return 0;
        const Rational64 samplesPerUnit = Rational64(sound->m_audioSamplingRate) / Rational64(sound->m_editRate);
        return samplesPerUnit.denominator() == 1 ? 0 : DataIO::blockAlignOf(*sound);
    }

    /// Sound whose edit units are samples, as a package's, comes out of the inner chain in units of the composition's
    /// frames and is counted by its samples: cut into units of a sample, it cost an iteration of every processor and
    /// queue of both chains a sample, the most of a package's conversion. The track's block align, or 0 where its
    /// units are counted one by one.
    std::uint64_t runBlockAlign(const EssenceTrackInfo& track) const
    {
        const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track);
        if (!sound || !SoundTrackInfoHandler::isPCMAudio(*sound) || !DataIO::editUnitsAreSamples(*sound) ||
            !(m_frameRate > 0) || !(sound->m_editRate > m_frameRate))
            return 0;
        return DataIO::blockAlignOf(*sound);
    }

    /// A description of the mezzanine track as the inner chain delivers it: at the composition's frame rate where it
    /// comes in runs of samples.
    void deliveredInRuns(std::size_t mezzanine, EssenceTrackInfo& track) const
    {
        if (!m_runBlockAligns.contains(mezzanine))
            return;
        if (track.m_boundedEditUnitSize != 0) {
            const DataIO::SoundCadence cadence(soundOf(track).m_audioSamplingRate, m_frameRate);
            track.m_boundedEditUnitSize =
                static_cast<std::uint32_t>(cadence.mostSamplesInAUnit() * m_runBlockAligns.at(mezzanine));
        }
        track.m_editRate = m_frameRate;
    }

    EssenceTrackInfo_ptr deliveredTrack(std::size_t mezzanine) const
    {
        EssenceTrackInfo_ptr track = m_mezzanineFormat->m_tracks[mezzanine]->clone();
        deliveredInRuns(mezzanine, *track);
        return track;
    }

    /// The units in which the inner chain delivers the slice's clip: those of the clip, or the frames that hold its
    /// samples, the last of which the slice cuts.
    std::uint64_t deliveredUnits(std::size_t mezzanine, const MutableSliceSource& slice) const
    {
        if (!m_runBlockAligns.contains(mezzanine))
            return slice.units();
        return unitsReaching(m_timelineSectionSource->editClip(mezzanine)->length(), m_frameRate);
    }

    /// The section's, or, where sound comes in runs of frames, as far as the end of the frame in which the section
    /// ends: the inner chain delivers only whole frames, and the slice of each track ends its clip at its own unit.
    /// Where a clip's sound may take the sample after its frames, one unit of that sound further, which the slices
    /// drop; a source that ends before gives what it has.
    Rational64 cutDuration() const
    {
        const Rational64& start = m_timelineSectionSource->sourceStartPosition();
        const Rational64& duration = m_timelineSectionSource->sourceDuration();
        Rational64 end = start + duration;
        if (!m_runBlockAligns.empty()) {
            const std::uint64_t frames = unitsReaching(start + duration, m_frameRate);
            end = std::max(end, Rational64(static_cast<long long>(frames)) / Rational64(m_frameRate));
        }
        for (const Rational32& rate : m_nextSampleRates)
            end = std::max(end, start + duration + Rational64(1) / Rational64(rate));
        return end - start;
    }

    /// The units of a track at `rate` that reach at least `seconds` in.
    static std::uint64_t unitsReaching(const Rational64& seconds, const Rational32& rate)
    {
        const Rational64 units = seconds * Rational64(rate);
        if (units.numerator() <= 0 || units.denominator() <= 0)
            return 0;
        return static_cast<std::uint64_t>((units.numerator() + units.denominator() - 1) / units.denominator());
    }

    // The inner job's target, and how the source's tracks reach it.

    void createChainTargetAsset()
    {
        populateSourceAssetInfo();
        AssetInfo_ptr targetInfo = createChainTargetAssetInfo();
        targetInfo->m_containerKind = AssetKind::UNKNOWN_MEDIA_ASSET;

        const IMediaAsset* outerTarget = m_session.jobDefinition().targetAsset();
        KIV_ENFORCE(outerTarget != nullptr, InvalidState,
                    L"SampleSourceChainHandler requires TargetAsset to be present in the EditListMediaSession.");

        m_targetAsset = Core::makeShared<Sample::SampleBasedPushOutputAsset>(AssetInfo_const_ptr(targetInfo));
        m_targetAsset->setFillersSupported(!m_session.getContainer().sourceHasFillersOverride());
        chooseTemplateLabels(*outerTarget, *targetInfo);
        m_sampleSourceAdapter =
            std::make_shared<EditSampleSourceAdapter>(Core::SharedPtr<ISampleBasedPushOutputAsset>(m_targetAsset));
        mapTargetAssetSinks();
    }

    void populateSourceAssetInfo()
    {
        if (const EditList::IEditSource_ptr source = m_timelineSectionSource->source()) {
            m_sourceAssetInfo = source->extract();
            KIV_ENFORCE(m_sourceAssetInfo != nullptr, InvalidElement,
                        L"The edit source of a timeline section gave no asset info.");
            return;
        }

        auto fill = std::make_shared<AssetInfo>();
        fill->m_startTimecode = m_mezzanineFormat->m_startTimecode;
        fill->m_duration = m_timelineSectionSource->sourceDuration();
        std::vector<DataIO::ElementUnitSource_ptr> sources;
        for (const auto& [index, adapter] : m_pushPullAdapters) {
            const EssenceTrackInfo_ptr track = createFillTrackInfo(*m_mezzanineFormat->m_tracks[index]);
            KIV_ENFORCE(track != nullptr, InvalidFormat,
                        L"Failed to compute fill source track info for track index " << index << L".");
            deliveredInRuns(index, *track);
            // Every track of the fill runs for the fill's whole duration, as a file's tracks do: the source must
            // deliver all that its description promises, and each track's slice ends its own filler. Silence in
            // frames covers the filler's last samples with its last frame, which the slice cuts.
            const std::uint64_t units = m_runBlockAligns.contains(index)
                                            ? unitsReaching(fill->m_duration, track->m_editRate)
                                            : static_cast<std::uint64_t>(std::max<Core::Int64>(
                                                  Core::convertSecondsToUnits(fill->m_duration, track->m_editRate), 0));
            sources.push_back(
                std::make_shared<DataIO::BoundedProxyElementUnitSource>(createFillElementUnitSource(*track), units));
            fill->m_tracks.push_back(track);
        }
        auto input = Core::makeShared<Sample::SampleBasedPullInputAsset>(fill);
        for (std::size_t track = 0; track < sources.size(); ++track)
            input->setTrackSource(track, sources[track]);
        m_sourceAssetInfo = fill;
        m_sourceAsset = input;
    }

    /// The channel range of the source track that a clip takes: all of a sound track, or the clip's channels.
    static std::pair<std::uint32_t, std::uint32_t> referencedChannels(const EditList::EditClip& clip,
                                                                      const EssenceTrackInfo& mezzanineTrack)
    {
        if (clip.monoChannelIDCount() == 0) {
            const bool sound = mezzanineTrack.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND;
            return {0, sound ? soundOf(mezzanineTrack).m_channelsCount : 1};
        }
        const std::vector<std::uint32_t>& ids = clip.monoChannelIDs();
        for (std::size_t index = 1; index < ids.size(); ++index) {
            KIV_ENFORCE(ids[index] == ids[index - 1] + 1, OperationNotAllowed,
                        L"Referencing non-consecutive source channels is not supported.");
        }
        KIV_ENFORCE(ids.front() > 0, OperationNotAllowed, L"Source channels are counted from 1.");
        return {ids.front() - 1, static_cast<std::uint32_t>(ids.size())};
    }

    void mapSourceToMezzanine()
    {
        for (const auto& [mezzanine, adapter] : m_pushPullAdapters) {
            const EditList::EditClip_const_ptr clip = m_timelineSectionSource->editClip(mezzanine);
            const EssenceTrackInfo& mezzanineTrack = *m_mezzanineFormat->m_tracks[mezzanine];
            const auto [first, count] = referencedChannels(*clip, mezzanineTrack);
            const std::size_t source =
                m_timelineSectionSource->source() ? clip->sourceTrackIndex() : m_sourceTrackRefs.size();
            checkSourceTrack(source, mezzanineTrack, first + count);

            SourceTrackRefs& refs = m_sourceTrackRefs[source];
            SourceTrackRef ref{first, count, std::make_shared<std::size_t>(mezzanine), 0};
            const auto after =
                std::ranges::find_if(refs, [&](const SourceTrackRef& held) { return held.endChannel() > first; });
            KIV_ENFORCE(after == refs.end() || after->m_firstChannel >= ref.endChannel(), OperationNotAllowed,
                        L"Referencing same source channels in different mezzanine tracks is not supported.");
            refs.insert(after, std::move(ref));
        }
    }

    /// What the model leaves to its users to refuse: a clip that names no track of its source, a track of another
    /// kind, or channels that the track does not have.
    void checkSourceTrack(std::size_t index, const EssenceTrackInfo& mezzanineTrack, std::uint32_t channelEnd) const
    {
        KIV_ENFORCE(index < m_sourceAssetInfo->m_tracks.size(), InvalidElement,
                    L"An edit clip references the source track index " << index
                                                                       << L", which its source does not have.");
        const EssenceTrackInfo& track = *m_sourceAssetInfo->m_tracks[index];
        KIV_ENFORCE(track.m_trackType == mezzanineTrack.m_trackType, InvalidFormat,
                    L"An edit clip references a source track of another kind than its edit track.");
        if (track.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND) {
            const std::uint32_t channels = soundOf(track).m_channelsCount;
            KIV_ENFORCE(channels > 0 && soundOf(mezzanineTrack).m_channelsCount > 0, InvalidFormat,
                        L"An edit clip references a sound track without channels.");
            KIV_ENFORCE(channelEnd <= channels, OperationNotAllowed,
                        L"An edit clip references channels that its source sound track does not have.");
        }
    }

    AssetInfo_ptr createChainTargetAssetInfo()
    {
        mapSourceToMezzanine();
        auto target = std::make_shared<AssetInfo>();
        for (auto& [source, refs] : m_sourceTrackRefs) {
            if (m_sourceAssetInfo->m_tracks[source]->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND) {
                mapSourceSoundTrackToTarget(source, refs, *target);
                continue;
            }
            refs.front().m_targetTrackIndex = target->m_tracks.size();
            target->m_tracks.push_back(m_mezzanineFormat->m_tracks[*refs.front().m_mezzanineTrackIndex]->clone());
        }
        return target;
    }

    /// Every channel of the source track reaches some target track: those that no mezzanine track takes go into
    /// target tracks of their own, which are muted, as wide as the narrowest track allows.
    void mapSourceSoundTrackToTarget(std::size_t source, SourceTrackRefs& refs, AssetInfo& target) const
    {
        const SoundTrackInfo& sourceTrack = soundOf(*m_sourceAssetInfo->m_tracks[source]);
        std::vector<SoundTrackInfo_ptr> targets;
        std::uint32_t group = sourceTrack.m_channelsCount;
        for (const SourceTrackRef& ref : refs) {
            targets.push_back(soundOf(*m_mezzanineFormat->m_tracks[*ref.m_mezzanineTrackIndex]).clone());
            deliveredInRuns(*ref.m_mezzanineTrackIndex, *targets.back());
            group = std::min(group, targets.back()->m_channelsCount);
        }

        std::uint32_t position = 0;
        std::size_t next = 0;
        while (position < sourceTrack.m_channelsCount) {
            while (next < refs.size() && refs[next].m_firstChannel == position)
                position += refs[next++].m_channelCount;
            const std::uint32_t gapEnd = next < refs.size() ? refs[next].m_firstChannel : sourceTrack.m_channelsCount;
            if (gapEnd <= position)
                break;
            const std::uint32_t gap = gapEnd - position;
            const std::uint32_t size = gap % group == 0 ? group : 1;
            const SoundTrackInfo_ptr part = soundTrackPart(targets.empty() ? sourceTrack : *targets.front(), size);
            for (; position < gapEnd; position += size, ++next) {
                targets.insert(targets.begin() + static_cast<std::ptrdiff_t>(next), part->clone());
                refs.insert(refs.begin() + static_cast<std::ptrdiff_t>(next),
                            SourceTrackRef{position, size, nullptr, 0});
            }
        }

        for (std::size_t index = 0; index < targets.size(); ++index) {
            refs[index].m_targetTrackIndex = target.m_tracks.size();
            target.m_tracks.push_back(targets[index]);
        }
    }

    /// The outer target's labels for the kinds that need a conversion; empty ones ask for no encoding.
    void chooseTemplateLabels(const IMediaAsset& outerTarget, const AssetInfo& targetInfo)
    {
        bool convertPicture = false;
        bool convertSound = false;
        for (const auto& [source, refs] : m_sourceTrackRefs) {
            const EssenceTrackInfo& sourceTrack = *m_sourceAssetInfo->m_tracks[source];
            if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(&sourceTrack)) {
                const auto& wanted =
                    dynamic_cast<const PictureTrackInfo&>(*targetInfo.m_tracks[refs.front().m_targetTrackIndex]);
                convertPicture = convertPicture || PictureTrackInfoHandler::isLongGOP(wanted) ||
                                 PictureProcessingStrategy::formatsDistance(*picture, wanted) != 0;
            } else if (const auto* sound = dynamic_cast<const SoundTrackInfo*>(&sourceTrack)) {
                for (const SourceTrackRef& ref : refs) {
                    convertSound =
                        convertSound || SoundProcessingStrategy::formatsDistance(
                                            *sound, soundOf(*targetInfo.m_tracks[ref.m_targetTrackIndex])) != 0;
                }
            }
        }
        m_targetAsset->videoTemplate(convertPicture ? outerTarget.videoTemplate() : L"");
        m_targetAsset->audioTemplate(convertSound ? outerTarget.audioTemplate() : L"");
    }

    void mapTargetAssetSinks()
    {
        for (const auto& [source, refs] : m_sourceTrackRefs) {
            for (const SourceTrackRef& ref : refs) {
                if (!ref.m_mezzanineTrackIndex) {
                    m_sampleSourceAdapter->muteTrack(ref.m_targetTrackIndex);
                    continue;
                }
                const std::size_t mezzanine = *ref.m_mezzanineTrackIndex;
                const auto runs = m_runBlockAligns.find(mezzanine);
                const auto counted = std::make_shared<CountingSink>(m_pushPullAdapters.at(mezzanine),
                                                                    runs == m_runBlockAligns.end() ? 0 : runs->second);
                if (isFill())
                    counted->noteClip(m_sliceSources.at(mezzanine)->units(),
                                      fillUnitPeriod(*deliveredTrack(mezzanine)));
                m_countingSinks.emplace(mezzanine, counted);
                m_sampleSourceAdapter->setTrackSink(ref.m_targetTrackIndex, counted);
                MutableSliceSource& slice = *m_sliceSources.at(mezzanine);
                slice.attach(m_sampleSourceAdapter, ref.m_targetTrackIndex);
                if (!slice.hasRemainingUnits())
                    slice.dropTheRest();
            }
        }
    }

    bool isFill() const { return !m_timelineSectionSource->source(); }

    // A filler like one coded before.

    /// Whether every track of a filler has the units kept of one like it, or the unit that every filler of the track
    /// repeats, which it then plays instead of coding them again.
    bool findCodedFill()
    {
        if (!isFill() || m_sliceSources.empty())
            return false;
        const EditList::CodedFills& fills = m_session.getContainer().codedFills();
        std::map<std::size_t, EditList::CodedFills::Units> found;
        for (const auto& [mezzanine, slice] : m_sliceSources) {
            std::optional<EditList::CodedFills::Units> units = fills.find(codedFillKey(mezzanine));
            if (!units)
                units = fills.findRepeated(mezzanine, deliveredUnits(mezzanine, *slice));
            if (!units)
                return false;
            found.emplace(mezzanine, std::move(*units));
        }
        m_codedFill = std::move(found);
        return true;
    }

    /// Edit unit after edit unit on every track, as the edit list reads them, so that no queue waits for another.
    void playCodedFill()
    {
        std::size_t longest = 0;
        for (const auto& [mezzanine, units] : *m_codedFill)
            longest = std::max(longest, units.size());
        for (std::size_t index = 0; index < longest && !aborted(); ++index) {
            for (auto& [mezzanine, units] : *m_codedFill) {
                if (index < units.size())
                    m_pushPullAdapters.at(mezzanine)->write(std::move(units[index]));
            }
        }
        m_codedFill.reset();
        for (const auto& [index, adapter] : m_pushPullAdapters)
            adapter->close();
    }

    /// What a filler's chain coded, for the fillers after it.
    void keepCodedFill() const
    {
        if (!isFill())
            return;
        EditList::CodedFills& fills = m_session.getContainer().codedFills();
        for (const auto& [mezzanine, sink] : m_countingSinks) {
            if (std::optional<EditList::CodedFills::Units> cycle = sink->takeRepeated())
                fills.keepRepeated(mezzanine, std::move(*cycle));
            else if (std::optional<EditList::CodedFills::Units> units = sink->takeClip())
                fills.keep(codedFillKey(mezzanine), std::move(*units));
        }
    }

    EditList::CodedFills::Key codedFillKey(std::size_t mezzanine) const
    {
        const auto& duration = m_timelineSectionSource->sourceDuration();
        return {mezzanine, m_sliceSources.at(mezzanine)->units(), {duration.numerator(), duration.denominator()}};
    }

    bool aborted()
    {
        const std::lock_guard lock(m_mutex);
        return m_aborted;
    }

    // The inner job.

    void setupChain()
    {
        openSourceSession();

        std::vector<std::uint64_t> unreferenced;
        for (std::size_t index = 0; index < m_sourceAssetInfo->m_tracks.size(); ++index) {
            if (!m_sourceTrackRefs.contains(index))
                unreferenced.push_back(index);
        }
        auto sourceProvider = std::make_shared<TimelineSectionChainSourceProvider>(m_sourceAssetInfo, unreferenced);
        auto targetProvider = std::make_shared<ExternalChainTargetProvider>();

        std::shared_ptr<ChainManager> manager;
        {
            const std::lock_guard lock(m_mutex);
            // An abort that came first leaves nothing to run.
            if (m_aborted)
                return;
            m_chainManager = std::make_shared<GenericChainManager>(
                m_name.c_str(), *m_sourceSession, std::move(sourceProvider), std::move(targetProvider));
            m_chainManager->setMemoryProfileMode(m_memoryProfileMode);
            manager = m_chainManager;
        }
        if (m_eventNotifier)
            manager->setEventNotifier(m_eventNotifier.get(), m_hangDetectionInterval, m_progressNotifyInterval);
    }

    void openSourceSession()
    {
        const IMediaAsset_ptr target(m_targetAsset);
        const EditList::IEditSource_ptr source = m_timelineSectionSource->source();
        if (!source) {
            JobDefinition job;
            job.setInputMediaAsset(m_sourceAsset);
            job.setTargetMediaAsset(target);
            m_sourceSession = openMediaSession(job);
            return;
        }
        m_sourceSession = m_session.getContainer().sourceSessionManager().querySourceSession(source->id());
        m_sessionFromManager = true;
        JobDefinition& job = m_sourceSession->jobDefinition();
        job.setCutInfo(
            Core::makeShared<InputMediaCut>(DataIO::adapt_rational(m_timelineSectionSource->sourceStartPosition()),
                                            DataIO::adapt_rational(cutDuration())));
        job.setTargetMediaAsset(target);
    }

    std::int32_t run()
    {
        if (m_codedFill) {
            playCodedFill();
            return ChainManager::CONVERSION_COMPLETED;
        }
        std::shared_ptr<ChainManager> manager;
        {
            const std::lock_guard lock(m_mutex);
            manager = m_chainManager;
        }
        ChainManager::ConversionResult result = ChainManager::CONVERSION_ABORTED;
        try {
            if (manager)
                result = manager->run();
        } catch (...) {
            returnSourceSession();
            throw;
        }
        bool aborted = false;
        {
            const std::lock_guard lock(m_mutex);
            aborted = m_aborted;
        }
        returnSourceSession();
        if (aborted && result == ChainManager::CONVERSION_ABORTED)
            return ChainManager::CONVERSION_COMPLETED;
        if (!aborted && result == ChainManager::CONVERSION_COMPLETED) {
            requireWholeClips();
            keepCodedFill();
        }
        return result;
    }

    /// A source that ends before its clip does would move every later clip of the track forward: its media holds
    /// less than its description promised.
    void requireWholeClips() const
    {
        for (const auto& [mezzanine, sink] : m_countingSinks) {
            const std::uint64_t wanted = m_sliceSources.at(mezzanine)->units();
            if (sink->units() >= wanted)
                continue;
            KIV_THROW(NotEnoughData, L"The timeline section source ("
                                         << m_timelineSectionSource->description(L", ") << L") delivered "
                                         << sink->units() << L" of the " << wanted
                                         << L" edit units of its clip on composition track " << mezzanine
                                         << L": its media holds less than the composition plays.");
        }
    }

    void returnSourceSession()
    {
        if (m_sessionFromManager) {
            m_sessionFromManager = false;
            m_session.getContainer().sourceSessionManager().returnSourceSession(m_sourceSession.get());
        }
    }

    /// The inner chain's queues, and those that hand its pictures to the edit list, are bounded as the outer chain's.
    void setMemoryProfileMode(MemoryProfileMode mode)
    {
        const std::lock_guard lock(m_mutex);
        m_memoryProfileMode = mode;
        m_handOffs.setMemoryProfileMode(mode);
        if (m_chainManager)
            m_chainManager->setMemoryProfileMode(mode);
    }

    void stop(bool closeOnly)
    {
        const std::lock_guard lock(m_mutex);
        m_aborted = true;
        if (m_chainManager) {
            try {
                m_chainManager->abort();
            } catch (const Exceptions::OperationNotAllowed&) {
                // The inner chain is still being described: it finds its queues aborted and runs out on its own.
            }
        }
        for (const auto& [index, adapter] : m_pushPullAdapters) {
            if (closeOnly)
                adapter->close();
            else
                adapter->abort();
        }
    }

    std::mutex m_mutex;
    bool m_aborted = false;
    const std::wstring m_name;
    const EditList::EditListMediaSession& m_session;
    const std::shared_ptr<EditList::TimelineSectionSource> m_timelineSectionSource;
    IMediaAsset_ptr m_sourceAsset;
    AssetInfo_const_ptr m_sourceAssetInfo;
    AssetInfo_ptr m_mezzanineFormat;
    Core::SharedPtr<Sample::SampleBasedPushOutputAsset> m_targetAsset;
    std::shared_ptr<EditSampleSourceAdapter> m_sampleSourceAdapter;
    MediaSessionInternal_ptr m_sourceSession;
    bool m_sessionFromManager = false;
    std::shared_ptr<ChainManager> m_chainManager;
    std::map<std::size_t, SourceTrackRefs> m_sourceTrackRefs;
    std::map<std::size_t, DataIO::PushPullAdapter_ptr> m_pushPullAdapters;
    DataIO::PushPullAdapterManipulator m_handOffs; ///< The same adapters, to bound them by the memory profile.
    MemoryProfileMode m_memoryProfileMode = MEMORY_PROFILE_DEFAULT;
    std::map<std::size_t, std::shared_ptr<MutableSliceSource>> m_sliceSources;
    Rational32 m_frameRate;                                ///< The composition's.
    std::map<std::size_t, std::uint64_t> m_runBlockAligns; ///< Of the mezzanine tracks that come in runs of samples.
    std::vector<Rational32> m_nextSampleRates; ///< Of the sound tracks that may take the sample after their clips.
    std::map<std::size_t, std::shared_ptr<CountingSink>> m_countingSinks;
    /// A filler's units, played in place of its chain.
    std::optional<std::map<std::size_t, EditList::CodedFills::Units>> m_codedFill;
    std::shared_ptr<IEventNotifier> m_eventNotifier;
    Core::Int64 m_hangDetectionInterval = -1;
    Core::Int64 m_progressNotifyInterval = -1;
};

SampleSourceChainHandler::SampleSourceChainHandler(const wchar_t* name, const EditList::EditListMediaSession& session,
                                                   std::shared_ptr<EditList::TimelineSectionSource> source)
    : m_impl(std::make_unique<Impl>(name, session, std::move(source)))
{
}

SampleSourceChainHandler::~SampleSourceChainHandler()
{
    try {
        m_impl->returnSourceSession();
    } catch (...) {
        Kiv::Exceptions::warnAboutCurrentException(
            L"SampleSourceChainHandler could not give its source session back: ");
    }
}

void SampleSourceChainHandler::setEventNotifier(std::shared_ptr<IEventNotifier> notifier,
                                                Core::Int64 hangDetectionInterval, Core::Int64 progressNotifyInterval)
{
    m_impl->m_eventNotifier = std::move(notifier);
    m_impl->m_hangDetectionInterval = hangDetectionInterval;
    m_impl->m_progressNotifyInterval = progressNotifyInterval;
}

void SampleSourceChainHandler::setMemoryProfileMode(MemoryProfileMode mode)
{
    m_impl->setMemoryProfileMode(mode);
}

void SampleSourceChainHandler::setupChain()
{
    try {
        if (m_impl->findCodedFill())
            return;
        m_impl->createChainTargetAsset();
        m_impl->setupChain();
    } catch (...) {
        // A session handed out is given back also when no chain will read it.
        m_impl->returnSourceSession();
        throw;
    }
}

std::int32_t SampleSourceChainHandler::run()
{
    return m_impl->run();
}

void SampleSourceChainHandler::abort()
{
    m_impl->stop(false);
}

void SampleSourceChainHandler::cancel()
{
    m_impl->stop(true);
}

DataIO::ElementUnitSource_ptr SampleSourceChainHandler::sourceForTrack(std::size_t mezzanineTrackIndex) const
{
    const auto found = m_impl->m_sliceSources.find(mezzanineTrackIndex);
    return found == m_impl->m_sliceSources.end() ? nullptr : found->second;
}

} // namespace Vantrel::ChainProcessing

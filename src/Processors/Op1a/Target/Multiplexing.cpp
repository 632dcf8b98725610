// The target processor's list of analysers, and the essence container that is made of it.
#include "Processors/Op1a/MXFTargetProcessor.h"

#include "Core/TimeUtils.h"
#include "DataIO/Sources/MultiElementUnitSource.h"
#include "DataIO/Sources/SilenceSoundElementUnitSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/Op1a/Flavours/PreChargeTrimmingSource.h"
#include "Processors/Op1a/Target/SonyPackageMetadataSetProvider.h"
#include "Utilities/Config.h"
#include "platform/MXF/Essence/Sound/SampleCadence.h"
#include "platform/MXF/Writing/Mux.h"
#include "platform/MXF/Writing/Wrapper.h"

#include <algorithm>

namespace Vantrel::Processors::Op1a {

using namespace MXF::SDK::GenericContainer;

namespace {

/// Gives the system items the timecodes of the picture bitstream.
class RDD9TimeCodeProvider final : public TimeCodeProvider {
public:
    explicit RDD9TimeCodeProvider(EssenceAnalyzer_ptr picture) : m_picture(std::move(picture)) {}

    // Asks the picture analyser anew at each call, so the system item carries the code of the
    // picture that the analyser has come to, and nothing is counted here.
    MXF::SDK::Utils::TimeCode nextTimeCode() override { return m_picture->currentTimeCode(); }

private:
    EssenceAnalyzer_ptr m_picture;
};

// The track's type field and its class are separate facts; this checks that the class agrees with
// the field before the pointer is used, and throws if not.
template <class Track>
std::shared_ptr<const Track> requireKind(const EssenceTrackInfo_const_ptr& essenceTrack, const wchar_t* kind)
{
    auto track = std::dynamic_pointer_cast<const Track>(essenceTrack);
    KIV_ENFORCE(track != nullptr, InvalidFormat,
                L"Can't create a " << kind << L" analyzer for a non-" << kind << L" track.");
    return track;
}

Rational32 narrowed(const Rational64& value)
{
    const Rational32 narrow(value);
    // Comparing back with the wide value refuses one that the conversion changed, rather than
    // letting a wrong pre-charge or duration into the file.
    if (narrow != value)
        KIV_THROW(InvalidCast, L"Type size exceeded when converting between signed types.");
    return narrow;
}

} // namespace

// Such an analyser goes to the front of the list and, as master, gives the file its edit rate; a
// master of another kind takes the rate computed from the asset.
bool MXFTargetProcessor::hasOwnEditRate(const EssenceAnalyzer& analyzer)
{
    const EssenceAnalyzerType type = analyzer.essenceAnalyzerType();
    return type == EssenceAnalyzerType::Picture || type == EssenceAnalyzerType::Compound;
}

// Returns only when the master's preload succeeds. Otherwise done() separates a track that ended
// without a unit, NotEnoughData, from a unit that can't be read as its coding, InvalidFormat.
void MXFTargetProcessor::preloadMaster(EssenceAnalyzer& master)
{
    if (master.preload())
        return;
    const wchar_t* const kind = [&] {
        switch (master.essenceAnalyzerType()) {
        // DV's pictures are analysed as the compound of picture and sound that DIF blocks may hold.
        case EssenceAnalyzerType::Picture:
        case EssenceAnalyzerType::Compound: return L"picture";
        case EssenceAnalyzerType::Sound: return L"sound";
        default: return L"first";
        }
    }();
    // A host that closes its tracks before it has given a unit leaves the file nothing to be described by.
    if (master.done())
        KIV_THROW(NotEnoughData, L"The input's " << kind
                                                 << L" track ended before its first edit unit, from which the OP1a "
                                                    L"file takes its description: there is nothing to write.");
    KIV_THROW(InvalidFormat, L"The first edit unit of the input's "
                                 << kind << L" track cannot be read as the coding that the track's description gives.");
}

void MXFTargetProcessor::createAnalyzers(AnalyzerVector& analyzers)
{
    // Without a preset the limit is the track count, which sound can't exceed. With a preset of 2,
    // a picture and four sound tracks give three analysers, and the last two sound tracks are only
    // read and dropped.
    std::size_t soundTracksLeft = m_audioPreset ? m_audioPreset->m_numberOfAudioTracks : getTrackCount();
    for (std::size_t i = 0; i < getTrackCount(); ++i) {
        const EssenceTrackInfo_const_ptr track = getTrackInfo(i);
        const IntrospectionSource_ptr source = getTrackSource(i);
        if (track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND) {
            if (soundTracksLeft == 0) {
                flagSilencedTrackSource(source);
                continue;
            }
            --soundTracksLeft;
        }

        // The analyser reads the aligned source, while the entry keeps the introspection source
        // itself, from which addMuxAnalyzer() takes the first unit's metadata.
        const EssenceAnalyzer_ptr analyzer = createAnalyzerForSource(track, alignedToPictures(*track, source));
        if (requestCBEWrapping())
            forceConstantSize(*analyzer, i);
        // The master has to be first: sound, sound, picture becomes picture, sound, sound. Sound
        // and data keep their input order among themselves.
        analyzers.insert(hasOwnEditRate(*analyzer) ? analyzers.begin() : analyzers.end(), {analyzer, source});
    }
}

DataIO::ElementUnitSource_ptr MXFTargetProcessor::alignedToPictures(const EssenceTrackInfo& track,
                                                                    DataIO::ElementUnitSource_ptr source) const
{
    // Every track of the file package starts at the pictures' origin. Sound that a source delivers from the cut on,
    // without the pictures' pre-charge, such as a plug-in's, is preceded by that much silence so that it keeps in step.
    const auto* sound = dynamic_cast<const SoundTrackInfo*>(&track);
    // Left as they are: tracks other than sound, sound whose pre-charge is unknown, sound that
    // isn't PCM, and samples that don't fill whole bytes, such as 20 bits, since the trimming
    // below counts in bytes.
    if (!sound || !sound->m_framePreCharge || !SoundTrackInfoHandler::isPCMAudio(*sound) ||
        sound->m_quantizationBits % Core::BITS_IN_A_BYTE != 0)
        return source;
    // Sound with more pre-charge than the pictures, as that of a long-GOP cut whose pictures were decoded from the key
    // picture before it, loses its lead: written as it comes, it would play ahead of them.
    const Rational32 editRate = AssetInfoHandler::computeEditRate(*m_assetInfo);
    if (const Rational64 lead = *sound->m_framePreCharge - picturePreCharge(); lead > 0) {
        const std::uint64_t samples = samplesOfLead(lead, Rational32(sound->m_audioSamplingRate), editRate);
        // A sample here covers all channels: 24-bit stereo takes 2 * 3 = 6 bytes, so a lead of
        // 1920 samples drops 11520 bytes.
        const std::uint64_t sampleBytes =
            std::uint64_t{sound->m_channelsCount} * (sound->m_quantizationBits / Core::BITS_IN_A_BYTE);
        return std::make_shared<PreChargeTrimmingSource>(std::move(source), PreChargeTrimmingSource::Measure::Bytes,
                                                         samples * sampleBytes);
    }
    // With 12/25 s of pre-charge on the pictures, none on the sound and 25 units a second, 12
    // units of silence are missing.
    const Core::Int64 missing = Core::convertSecondsToUnits(picturePreCharge() - *sound->m_framePreCharge, editRate);
    if (missing <= 0)
        return source;

    auto aligned = std::make_shared<DataIO::MultiElementUnitSource>();
    aligned->push_back(silenceOfFirstUnits(*sound, editRate, static_cast<std::uint64_t>(missing)));
    aligned->push_back(std::move(source));
    return aligned;
}

DataIO::ElementUnitSource_ptr MXFTargetProcessor::silenceOfFirstUnits(const SoundTrackInfo& sound,
                                                                      const Rational32& editRate, std::uint64_t units)
{
    // The writer puts the samples in the file's units by its own sequence, whatever units they come in: silence of a
    // sample more or less than its first units hold would put all of the sound after it that much out of step with
    // the pictures.
    SoundTrackInfo silentTrack(sound);
    // Changed on a copy, so the asset's track keeps its own edit rate.
    silentTrack.m_editRate = editRate;
    const auto samplingRate = static_cast<std::uint32_t>(sound.m_audioSamplingRate.numerator() /
                                                         std::max(sound.m_audioSamplingRate.denominator(), 1));
    // Counted over all the units at once, not as units times a rounded size: at 48000 Hz and
    // 30000/1001 units a second a unit averages 1601.6 samples, and five hold 8008, where 5 * 1602
    // would give 8010.
    const std::uint64_t samples = MXF::SDK::Essence::SampleCadence(samplingRate, editRate).samplesBefore(units);
    return std::make_shared<DataIO::SilenceSoundElementUnitSource>(silentTrack, samples);
}

// Neither refusal stops the job: the analyser isn't given a size and the log says why. The size is
// looked up in the track info, so trackIndex must be the track's place in the input, not in the
// analyser list.
void MXFTargetProcessor::forceConstantSize(EssenceAnalyzer& analyzer, std::size_t trackIndex) const
{
    const std::uint32_t size = getTrackInfo(trackIndex)->m_boundedEditUnitSize;
    if (!allowsForceCBEForTrackPreset()) {
        VANTREL_LOG_WARN(L"Cannot apply 'Request CBE Wrapping' target preset constraint for current media.");
    } else if (size != 0) {
        analyzer.boundedEditUnitSize(size);
    } else {
        VANTREL_LOG_WARN(L"Unknown bounded edit unit size for current track ["
                         << trackIndex << L"]. Cannot force CBE wrapping, VBE wrapping is performed instead.");
    }
}

void MXFTargetProcessor::flagSilencedTrackSource(DataIO::ElementUnitSource_ptr source)
{
    m_silencedTrackSources.push_back(std::move(source));
}

EssenceAnalyzer_ptr MXFTargetProcessor::createAnalyzerForSource(EssenceTrackInfo_const_ptr track,
                                                                DataIO::ElementUnitSource_ptr source)
{
    KIV_ENFORCE(source != nullptr, InvalidFormat, L"Can't create analyzer for track without a SliceSource.");

    EssenceAnalyzer_ptr analyzer;
    switch (track->m_trackType) {
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
        analyzer = createAnalyzerForPictureTrack(requireKind<PictureTrackInfo>(track, L"Picture"), source);
        break;
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND:
        analyzer = createAnalyzerForSoundTrack(requireKind<SoundTrackInfo>(track, L"Sound"), source);
        break;
    case TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND:
        analyzer = createAnalyzerForCompoundTrack(requireKind<CompoundTrackInfo>(track, L"Compound"), source);
        break;
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA:
        analyzer = createAnalyzerForDataTrack(requireKind<DataTrackInfo>(track, L"Data"), source);
        break;
    default:
        KIV_THROW(
            NotImplemented,
            L"The specified TrackInfo is not known / not implemented. Cannot create analyzer for that track info.");
    }

    // Applies to each kind of track, so it waits until the switch has made the analyser.
    if (Utilities::Config::instance().disableEssenceParserValidation())
        analyzer->validate(false);
    return analyzer;
}

std::unique_ptr<Source> MXFTargetProcessor::createMuxSource(const AnalyzerVector& analyzers,
                                                            const TimeCode& startTimecode)
{
    // The list must not be empty. createAnalyzers() has put a picture or compound track first if
    // there is one.
    EssenceAnalyzer& master = *analyzers.front().analyzer;
    // A master without a rate of its own must be given one before the preload, since the size of a
    // sound analyser's units follows from it.
    if (!hasOwnEditRate(master)) {
        for (const AnalyzerEntry& entry : analyzers)
            entry.analyzer->editRate(AssetInfoHandler::computeEditRate(*m_assetInfo));
    }
    preloadMaster(master);

    const UniversalLabel label = getMuxUniversalLabel();
    const Rational32 editRate = master.editRate();
    Mux mux(metadata(), label, editRate);
    mux.multiplexAllEssence(false);
    // A cut's source reads on past its end for as long as its last pictures need; those frames are not played.
    mux.endsAtExpectedDuration(session().jobDefinition().cutInfo() != nullptr);
    // Comes before the loop, so a system item is added to the mux ahead of the essence.
    customizeMultiplexer(mux, startTimecode, picturePreCharge(), editRate, label, analyzers);

    for (const AnalyzerEntry& entry : analyzers) {
        // The size of a sound analyser's units follows from the edit rate and the start of its stream.
        EssenceAnalyzer& analyzer = *entry.analyzer;
        // The master passes through here too, so its preload() is called a second time and must
        // bear that.
        analyzer.editRate(editRate);
        analyzer.preload();
        addMuxAnalyzer(mux, entry, (analyzer.isCBE() && analyzer.boundedEditUnitSize() != 0) || padToCBE());
    }
    return mux.commit();
}

std::unique_ptr<Source> MXFTargetProcessor::createIMFClipWrappedAudioSource(const AnalyzerVector& analyzers)
{
    const EssenceAnalyzer_ptr& master = analyzers.front().analyzer;
    KIV_ENFORCE(master->preload(), InvalidFormat,
                L"Cannot interpret essence for the sound track for IMF clip wrapper source.");

    // Wraps the first analyser alone, with the sampling rate of sound track 0 as the wrapper's
    // rate instead of a frame rate.
    ClipWrapper::Wrapper wrapper(metadata(), AssetInfoHandler::soundTrack(*m_assetInfo, 0)->m_audioSamplingRate);
    wrapper.addAnalyzer(master);
    return wrapper.commit();
}

void MXFTargetProcessor::customizeMultiplexer(Mux& mux, const TimeCode& startTimecode, const Rational64& framePreCharge,
                                              const Rational32& editRate, const UniversalLabel& label,
                                              const AnalyzerVector& analyzers)
{
    using Multiplexer::SystemItemGenerator;
    mux.kagSize(getKAGSize());
    // IMF files get the KAG size but no system item.
    if (applyIMFConstraints())
        return;

    // Made before the system item, which takes it in its constructor.
    if (applySMPTERDD9Constraints() || applySonyXAVCConstraints())
        m_packageMetadataSetProvider = std::make_shared<SonyPackageMetadataSetProvider>();

    const auto picture = std::ranges::find_if(analyzers, [](const AnalyzerEntry& entry) {
        return entry.analyzer && entry.analyzer->essenceAnalyzerType() == EssenceAnalyzerType::Picture;
    });
    // The bitstream's code can be asked for here because createMuxSource() has already preloaded
    // the master. An analyser of compound type doesn't count as a picture, so a file with no other
    // picture takes time codes counted from the start.
    const bool followsBitstream = m_constraintFlags.m_smpteRdd9 && !applySonyXDCAMConstraints() &&
                                  picture != analyzers.end() && picture->analyzer->currentTimeCode().isDefined();

    EssenceAnalyzer_ptr systemItem;
    if (followsBitstream) {
        systemItem = std::make_shared<SystemItemGenerator>(
            editRate, std::make_shared<RDD9TimeCodeProvider>(picture->analyzer), label, m_packageMetadataSetProvider);
    } else {
        TimeCode start = startTimecode;
        // Set before the subtraction below, which can take a start near 00:00:00:00 back past
        // midnight.
        start.maintainDayOverflowInFrameCounter(true);
        // The first unit written is the start of the pre-charge: with 12 frames of it at 25 a
        // second, a start of 10:00:00:00 begins at 09:59:59:13, and the first played frame bears
        // 10:00:00:00.
        systemItem = std::make_shared<SystemItemGenerator>(
            editRate, start - Core::convertSecondsToUnits(framePreCharge, editRate), label,
            m_packageMetadataSetProvider);
    }
    addMuxAnalyzer(mux, {systemItem, nullptr}, true);
}

void MXFTargetProcessor::addMuxAnalyzer(Mux& mux, const AnalyzerEntry& entry, bool pad)
{
    // The system item comes without a source and so starts at 0.
    const Rational64 startOffset = entry.source ? entry.source->firstUnitMetadata().m_posTableOffsetInSeconds : 0;

    // Sound and data are given the pictures' pre-charge as well, because the tracks of the file
    // share the pictures' origin.
    const Rational32 preCharge = narrowed(picturePreCharge());
    if (preCharge > 0)
        entry.analyzer->setPreChargeDuration(preCharge);
    // The duration counts the pre-charge in: 10 s of asset after 12/25 s of it give 262/25 s. The
    // sum is narrowed again, as it may leave the range that both parts fit.
    if (writesExpectedDuration())
        entry.analyzer->setDuration(narrowed(Rational64(narrowed(m_assetInfo->m_duration)) + preCharge));

    mux.addAnalyzer(entry.analyzer, pad, startOffset);
}

Rational64 MXFTargetProcessor::picturePreCharge() const
{
    const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(*m_assetInfo, 0);
    if (!picture)
        return 0;
    // No picture means 0, but a picture without the value is an error: taking it as 0 would put
    // sound and time codes out of step.
    KIV_ENFORCE(picture->m_framePreCharge.has_value(), InvalidValue, L"Frame precharge was not set in picture track");
    return *picture->m_framePreCharge;
}

bool MXFTargetProcessor::writesExpectedDuration() const
{
    const FileWritingPolicy* policy = m_targetAsset.fileWritingPolicy();
    const bool isRequested = policy && policy->encodeExpectedDuration();
    // With an open header the duration is optional, and is written on the policy's request or for
    // a cut.
    if (!m_constraintFlags.m_closedMetadata)
        return isRequested || session().jobDefinition().cutInfo();

    // A closed header isn't rewritten, so the duration must be known now; it is written even when
    // the policy didn't ask for it, with a warning.
    KIV_ENFORCE(m_assetInfo->m_duration > 0, OperationNotAllowed,
                L"In order to write CLOSED_COMPLETE Header Partition the duration needs to be known upfront in order "
                L"to close the metadata in the header partition.");
    if (!isRequested) {
        VANTREL_LOG_WARN(L"Using input asset duration as the value to be used when serializing the header metadata in "
                         L"the header partition per explicit request to have a closed header partition.");
    }
    return true;
}

} // namespace Vantrel::Processors::Op1a

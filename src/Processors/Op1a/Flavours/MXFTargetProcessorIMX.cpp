/*
 * Checks the tracks of a D-10 target, builds its analysers and sets its partition layout. Making
 * the picture analyser stores the container label and the bit rate, and the sound analyser is then
 * built from that bit rate, so the picture has to come first. Sound takes one of two routes, PCM
 * tracks gathered by a multiplexer or a single track of ready AES3 elements, and both end in one
 * shared analyser. The ARD/ZDF SDF constraints change the metadata space and the RIP, but not the
 * grid or the place of the essence.
 */
#include "Processors/Op1a/Flavours/MXFTargetProcessorIMX.h"

#include "DataIO/ElementUnitSliceSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Text.h"
#include "Processors/Op1a/Customizers/PictureAnalyzerCustomizer.h"
#include "Processors/Op1a/Customizers/SoundAnalyzerCustomizer.h"
#include "Processors/Op1a/Target/CustomizedSIDGenerator.h"
#include "Utilities/WarningQueue.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AES3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/S331MMux.h"
#include "platform/MXF/Essence/Sound/S331MRewrap.h"
#include "platform/MXF/Writing/Creator.h"
#include "platform/MXF/Writing/GenericOPBuilder.h"

namespace Vantrel::Processors::Op1a {

namespace {

using MXF::SDK::GenericContainer::AES3::AES3EssenceAnalyzer;
using MXF::SDK::GenericContainer::MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer;
using BitRateClass = AES3EssenceAnalyzer::S356MConstraints;

constexpr std::size_t maximumSoundTracks = 8;
constexpr std::uint64_t headerMetadataSpareSpace = 0x600;
/// Of the MPEG-2 stream that precedes the first sequence header.
constexpr std::uint64_t maximumBytesToSkip = 500'000;

// Rows must stand in ascending order of their maximum, because the lookup takes the first one that
// fits.
struct BitRateRow {
    std::uint64_t maximum; ///< Bits a second.
    BitRateClass bitRateClass;
};

// The 625-line variants of the container label; the analyser takes the 525-line ones from the edit rate.
constexpr BitRateRow bitRateClasses[] = {
    {30'000'000, BitRateClass::Rate30},
    {40'000'000, BitRateClass::Rate40},
    {50'000'000, BitRateClass::Rate50},
};

// The limits are inclusive: 30,000,000 gives Rate30, 30,000,001 gives Rate40, and anything above
// 50,000,000 throws.
BitRateClass bitRateClassOf(std::uint64_t bitRate)
{
    for (const BitRateRow& row : bitRateClasses) {
        if (bitRate <= row.maximum)
            return row.bitRateClass;
    }
    KIV_THROW(InvalidValue, L"Video bitrate higher than allowed");
}

/// The units of a track of AES3 elements, an element each.
class ElementsOfUnits final : public MXF::SDK::Essence::Converters::S331MElementSource {
public:
    explicit ElementsOfUnits(DataIO::ElementUnitSource_ptr source) : m_source(std::move(source)) {}

    DataIO::Slice next() override
    {
        while (!m_source->endOfStream()) {
            std::optional<DataIO::ElementUnit> unit = m_source->read();
            // A read may come back without a unit only if the source has ended by then; otherwise
            // data is missing and the call throws.
            if (!unit) {
                KIV_ENFORCE(m_source->endOfStream(), NotEnoughData, L"Empty element unit is not expected.");
                break;
            }
            // Empty units are passed over, since an empty slice is what this method returns at the
            // end.
            if (!unit->empty())
                return unit->contiguousBuffer();
        }
        return {};
    }

    bool ended() const override { return m_source->endOfStream(); }

private:
    const DataIO::ElementUnitSource_ptr m_source;
};

} // namespace

// Defined here because the header only declares the multiplexer and the analyser, whose full types
// are known in this file.
MXFTargetProcessorIMX::~MXFTargetProcessorIMX()
{
    m_muxLabel.reset();
    m_mux.reset();
    m_soundAnalyzer.reset();
}

// The limits of the generic target give way to those of D-10, which has no room for data.
void MXFTargetProcessorIMX::preCheckSetupParameters()
{
    const AssetInfo& assetInfo = *getAssetInfo();
    const std::size_t pictureTracks = AssetInfoHandler::pictureTracksCount(assetInfo);
    const std::size_t soundTracks = AssetInfoHandler::soundTracksCount(assetInfo);
    KIV_ENFORCE(pictureTracks == 1, InvalidFormat, L"MXFTargetProcessorIMX requires exactly one picture track");
    KIV_ENFORCE(soundTracks <= maximumSoundTracks, InvalidFormat,
                L"MXFTargetProcessorIMX can't handle more than 8 tracks");
    // Any track of another kind makes the sums differ: one picture, eight sound and one data track
    // give 10 against 9.
    KIV_ENFORCE(assetInfo.m_tracks.size() == pictureTracks + soundTracks, InvalidFormat,
                L"Only Picture and Sound Tracks are allowed in MXFTargetProcessorIMX at this time");
}

// The picture comes first whatever the order of the tracks, since the sound element's layout follows its bit rate.
// All sound tracks share one analyser, which is listed once.
void MXFTargetProcessorIMX::createAnalyzers(AnalyzerVector& analyzers)
{
    const AssetInfo& assetInfo = *getAssetInfo();
    EssenceAnalyzer_ptr picture;
    std::size_t pictureIndex = 0;
    // The index outlives the loop, so that the second pass can recognise this track and reuse its
    // analyser instead of making another.
    for (; pictureIndex < getTrackCount(); ++pictureIndex) {
        if (getTrackInfo(pictureIndex)->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE) {
            picture = createAnalyzerForSource(getTrackInfo(pictureIndex), getTrackSource(pictureIndex));
            break;
        }
    }
    KIV_ENFORCE(picture != nullptr, NotFound, L"PictureEssenceTrack not Found! S331 Analyzers cannot be created!");

    const std::size_t soundTracks = AssetInfoHandler::soundTracksCount(assetInfo);
    const auto preset = getAudioPreset();
    // A preset can only lower the number: with six sound tracks, a preset of four keeps four and
    // drops two, while a preset of eight keeps all six.
    std::size_t kept = preset ? std::min<std::size_t>(soundTracks, preset->m_numberOfAudioTracks) : soundTracks;
    const bool dropsTracks = kept < soundTracks;

    bool listsSound = false;
    for (std::size_t i = 0; i < getTrackCount(); ++i) {
        const EssenceTrackInfo_const_ptr track = getTrackInfo(i);
        const IntrospectionSource_ptr source = getTrackSource(i);
        EssenceAnalyzer_ptr analyzer;
        if (i == pictureIndex) {
            analyzer = picture;
        } else if (dropsTracks && track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND) {
            // The count runs down in track order, so the first tracks are kept. Each later one has
            // its source flagged as silenced and gets no analyser, hence no place in the element.
            if (kept == 0) {
                flagSilencedTrackSource(source);
                continue;
            }
            // Where tracks are dropped, a kept one must be mono; a track that is not a
            // SoundTrackInfo fails the same check.
            const auto* const sound = dynamic_cast<const SoundTrackInfo*>(track.get());
            KIV_ENFORCE(sound != nullptr && sound->m_channelsCount == 1, InvalidState,
                        L"IMX target can only accept mono sound tracks.");
            analyzer = createAnalyzerForSource(track, source);
            --kept;
        } else {
            analyzer = createAnalyzerForSource(track, source);
        }

        if (dynamic_cast<const AES3EssenceAnalyzer*>(analyzer.get())) {
            // The exchange yields false for the first sound track, which is listed with its own
            // source, and true for the later ones, which are skipped. One picture and three PCM
            // tracks thus give two entries, in the order of the tracks.
            if (std::exchange(listsSound, true))
                continue;
        }
        analyzers.push_back({analyzer, source});
    }
}

void MXFTargetProcessorIMX::customizeOPBuilder(GenericOPBuilder& builder)
{
    builder.suppressMultipleWrappingsUL(true);
}

MXFTargetProcessor::UniversalLabel MXFTargetProcessorIMX::getMuxUniversalLabel() const
{
    // Throws if asked before createAnalyzerForPictureTrack has stored the label.
    KIV_ENFORCE(m_muxLabel.has_value(), InvalidState, L"The D-10 container label is known once the pictures are.");
    return *m_muxLabel;
}

std::uint64_t MXFTargetProcessorIMX::getMetadataSpareSpace() const
{
    return applyARDZDFSDFConstraints() ? MXFTargetProcessor::getMetadataSpareSpace() : headerMetadataSpareSpace;
}

std::uint64_t MXFTargetProcessorIMX::getMetadataMaximumSpace() const
{
    return applyARDZDFSDFConstraints() ? MXFTargetProcessor::getMetadataMaximumSpace() : 0;
}

std::uint32_t MXFTargetProcessorIMX::getKAGSize() const
{
    return sectorKAGSize;
}

void MXFTargetProcessorIMX::customizeCreator(Creator& creator)
{
    creator.sidGenerator(std::make_unique<Vantrel::Op1a::CustomizedSIDGenerator>());
    creator.metadataRepetitionPeriod(0);
    creator.nonEssenceKAGSize(sectorKAGSize);
    creator.headerPartitionHasEssence(true);
    creator.serializationOrder(MXF::SDK::Metadata::SerializationOrder::DepthFirst);
    // Of these settings only the RIP depends on the ARD/ZDF SDF constraints; the others are the
    // same for every D-10 file.
    creator.writeRIP(applyARDZDFSDFConstraints());
    creator.footerHasMetadata(false);
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorIMX::createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                     DataIO::ElementUnitSource_ptr source)
{
    KIV_ENFORCE(PictureTrackInfoHandler::essenceEncodingFamily(*track) == PICTUREESSENCEENCODINGFAMILY_MPEG_2,
                InvalidFormat, L"XDCAM IMX specifies picture track must be MPEG-2.");
    KIV_ENFORCE(PictureTrackInfoHandler::isD10Compatible(*track), InvalidFormat,
                L"MXFTargetProcessorIMX can only be used for D10 compatible media.");

    const auto slices = std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source));
    constexpr bool d10 = true;
    const auto analyzer =
        std::make_shared<PictureAnalyzerCustomizer<MPEG2VideoEssenceAnalyzer>>(slices, track, constraintFlags(), d10);
    // The limit has to be in place before preload reads the start of the stream. The dropped
    // bytes, the label and the bit rate are asked for only after preload has succeeded.
    analyzer->maximumToSkip(maximumBytesToSkip);
    KIV_ENFORCE(analyzer->preload(), InvalidFormat, L"Preload failed for input MPEG 2 video");
    // Bytes of the input that the target leaves out are the host's to know of, as any other damage met on the way.
    if (const std::uint64_t dropped = analyzer->droppedLeadingBytes()) {
        const std::wstring warning =
            KIV_TEXT(L"The MPEG-2 stream held " << dropped
                                                << L" bytes ahead of its first sequence header; they were "
                                                   L"dropped.");
        Utilities::WarningHelper::pushGenericWarning(warning);
        VANTREL_LOG_WARN(warning);
    }

    m_muxLabel = analyzer->universalLabel();
    m_bitrate = analyzer->bitrate();
    // Zero also stands for "no picture yet" when the sound analyser is made, so a stream without a
    // bit rate is refused here, where the cause is still known.
    KIV_ENFORCE(m_bitrate != 0, InvalidFormat, L"Video bit rate not found");
    return analyzer;
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorIMX::createAnalyzerForSoundTrack(SoundTrackInfo_const_ptr track, DataIO::ElementUnitSource_ptr source)
{
    KIV_ENFORCE(m_bitrate != 0, InvalidFormat,
                L"Need to create picture track first since we need bitrate information for the S331 Mux");
    // Ready AES3 elements leave before the wave data are looked at, as only PCM needs them.
    if (SoundTrackInfoHandler::isAES3_331(*track))
        return createAnalyzerForElements(std::move(track), std::move(source));
    KIV_ENFORCE(track->m_waveData.has_value(), InvalidFormat, L"PCM audio Wave Data are missing.");
    const std::uint16_t blockAlign = track->m_waveData->m_blockAlign;
    // The channel count is tested for zero first, which keeps the remainder from dividing by zero.
    // A block of 6 bytes for 2 channels passes with 3 bytes a sample; one of 5 bytes is refused.
    KIV_ENFORCE(track->m_channelsCount != 0 && blockAlign % track->m_channelsCount == 0, InvalidFormat,
                L"PCM audio samples are misaligned.");
    // The multiplexer takes the place of the Wave analyser, where the rule stands for every other flavour.
    enforceARDZDFSampleSize(static_cast<std::uint16_t>(track->m_quantizationBits));

    // The first PCM track creates the multiplexer, at its own edit rate, and the analyser that
    // reads from it. Later tracks join both. A bit rate above the highest class throws here.
    if (!m_soundAnalyzer) {
        m_mux = std::make_shared<MXF::SDK::Essence::Converters::S331MMux>(track->m_editRate);
        m_soundAnalyzer = std::make_shared<SoundAnalyzer>(
            m_mux, constraintFlags(), getAssetInfo()->m_multiChannelAudioInfo, bitRateClassOf(m_bitrate));
    }
    // Each track goes to the analyser, which describes it, and to the multiplexer, which takes its
    // samples; both calls are needed, in the same track order, to keep description and sound in
    // step.
    m_soundAnalyzer->appendTrack(track);
    // The bits a sample occupies come from the block, not from the quantization: a mono block of 4
    // bytes gives 4 * 8 / 1 = 32 bits, even if only 24 of them are quantized. The sampling rate is
    // divided as whole numbers, so 48000/1 gives 48000.
    m_mux->addPCMStream(
        std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source)),
        static_cast<std::uint16_t>(blockAlign * 8 / track->m_channelsCount),
        static_cast<std::uint16_t>(track->m_quantizationBits), static_cast<std::uint16_t>(track->m_channelsCount),
        static_cast<std::uint32_t>(track->m_audioSamplingRate.numerator() / track->m_audioSamplingRate.denominator()),
        blockAlign);
    return m_soundAnalyzer;
}

// A track of the source's own elements, which the chain hands over whole where they fit this target, is the target's
// only sound; they are made anew only where one would not come out as it went in.
MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorIMX::createAnalyzerForElements(SoundTrackInfo_const_ptr track, DataIO::ElementUnitSource_ptr source)
{
    // An analyser that already exists means an earlier sound track, whether of PCM or of elements.
    KIV_ENFORCE(!m_soundAnalyzer, InvalidState, L"A track of AES3 elements must be the only sound of a D-10 target.");
    enforceARDZDFSampleSize(static_cast<std::uint16_t>(track->m_quantizationBits));
    // Units pass through ElementsOfUnits, which drops the empty ones, into the rewrapper, which
    // stands where the multiplexer does for PCM and feeds the same kind of analyser.
    const auto elements = std::make_shared<MXF::SDK::Essence::Converters::S331MRewrap>(
        std::make_shared<ElementsOfUnits>(std::move(source)), track->m_editRate,
        static_cast<unsigned>(track->m_channelsCount), static_cast<unsigned>(track->m_quantizationBits));
    m_soundAnalyzer = std::make_shared<SoundAnalyzer>(
        elements, constraintFlags(), getAssetInfo()->m_multiChannelAudioInfo, bitRateClassOf(m_bitrate));
    m_soundAnalyzer->appendTrack(track);
    return m_soundAnalyzer;
}

} // namespace Vantrel::Processors::Op1a

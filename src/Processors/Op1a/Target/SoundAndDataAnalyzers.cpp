/*
 * Turns sound, data and compound tracks into the analyzers from which the target's essence is
 * written. Sound and data sources are first wrapped as slice sources, then matched to an analyzer
 * by the track's coding and adjusted to the constraints in force. Uncompressed sound and Dolby E
 * share a path that supplies a wave header and decides between IMF clip wrapping and AES-3. A
 * compound track is handed to the picture path. Tracks arrive as shared constant objects, so a
 * change to one is made on a copy; combinations that are not supported end in an exception.
 */
#include "Processors/Op1a/MXFTargetProcessor.h"

#include "DataIO/ElementUnitSliceSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Processors/Op1a/Customizers/ChannelStatusNormalization.h"
#include "Processors/Op1a/Customizers/SoundAnalyzerCustomizer.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Essence/Data/S436MAnalyzers.h"
#include "platform/MXF/Essence/Sound/AACEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/PCMToWave.h"
#include "platform/MXF/Essence/Sound/WaveEssenceAnalyzer.h"
#include "platform/MXF/Writing/PackageBuilding.h"

namespace Vantrel::Processors::Op1a {

using namespace MXF::SDK::GenericContainer;
using enum SoundTrackInfo::SoundEssenceEncoding;
using enum SoundTrackInfo::SoundEssenceWrapping;
using Kiv::Basic::enumToWString;
using MXF::SDK::DataIO::SliceSource_ptr;
using MXF::SDK::Essence::Converters::PCMToWave;
namespace Labels = Utilities::EssenceUtilities::Labels;

namespace {

SliceSource_ptr bytesOf(DataIO::ElementUnitSource_ptr source)
{
    return std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source));
}

// The track is not a constructor argument, so the analyzer is ready only after appendTrack. The
// concrete type is returned, which lets callers go on to settings such as wrapInAES3 or
// essenceCoding.
template <class Analyzer>
auto createSoundAnalyzer(SoundTrackInfo_const_ptr track, SliceSource_ptr source, const ConstraintFlags& flags,
                         const AssetInfo& asset)
{
    auto analyzer =
        std::make_shared<SoundAnalyzerCustomizer<Analyzer>>(std::move(source), flags, asset.m_multiChannelAudioInfo);
    analyzer->appendTrack(std::move(track));
    return analyzer;
}

// Converts a time to a number of samples at the track's rate: 1/25 second at 48000 Hz gives 1920.
std::uint32_t samplesCovering(const Rational64& seconds, const SoundTrackInfo& track)
{
    return static_cast<std::uint32_t>(Structural::editUnitsCovering(seconds, track.m_audioSamplingRate));
}

// Describes the raw samples for PCMToWave. A track without wave data gets the defaults of WaveData
// for block alignment and byte rate; the other values come from the track itself. The sampling
// rate is a fraction in the track and becomes a whole number by asking for the samples of one
// second.
PCMToWave::WaveHeaderStructure waveHeaderOf(const SoundTrackInfo& track)
{
    const WaveData wave = track.m_waveData.value_or(WaveData{});
    return {.bitsPerSample = static_cast<std::uint16_t>(track.m_quantizationBits),
            .numberOfChannels = static_cast<std::uint16_t>(track.m_channelsCount),
            .blockAlign = wave.m_blockAlign,
            .samplesPerSecond = samplesCovering(1, track),
            .avgBytesPerSecond = wave.m_avgBytesPerSecond};
}

/// An IMF track file is one clip whose edit unit is the sample; it is written about a frame's worth at a time.
void wrapAsIMFClip(Wave::WaveEssenceAnalyzer& analyzer, const SoundTrackInfo& track, const AssetInfo& asset)
{
    const Rational32 assetRate = AssetInfoHandler::computeEditRate(asset);
    // A rate above 60 is not used as a frame rate. If the asset runs at 48000, say, 25 is taken
    // instead and 1920 samples are grouped; an asset at 24 gives groups of 2000. Exactly 60 is
    // still used as it is, giving 800.
    const Rational32 frameRate = assetRate > Core::RATE_60 ? Core::RATE_25 : assetRate;
    analyzer.wrappingScheme(Wrapping::Clip);
    // With the sample as edit unit, the grouping below sets only how much is handled at a time,
    // not the edit rate of the track.
    analyzer.editRate(track.m_audioSamplingRate);
    analyzer.groupEditUnits(samplesCovering(Core::convertUnitsToSeconds(1, frameRate), track));
}

/// An IMF sound track file counts samples, so its descriptor names the rate of the pictures it goes with; without it
/// a reader of the file alone cannot tell where its frames fall. A rate that the track already names is kept, and a
/// rate that is only the default is not written.
SoundTrackInfo_const_ptr withReferencePictureRate(SoundTrackInfo_const_ptr track, const AssetInfo& asset)
{
    bool isDefault = false;
    const Rational32 pictureRate = AssetInfoHandler::computeEditRate(asset, &isDefault);
    // The same object is returned when there is nothing to add, so callers must not take the
    // result for a private copy.
    if (track->m_referenceImageEditRate || isDefault)
        return track;
    // The track is shared and constant, so the rate is written to a clone.
    const SoundTrackInfo_ptr copy = track->clone();
    copy->m_referenceImageEditRate = pictureRate;
    return copy;
}

// ANC and VBI analyzers both take their edit rate from the track. Any other family is refused,
// with its name in the message.
EssenceAnalyzer_ptr createS436MAnalyzer(const DataTrackInfo& track, SliceSource_ptr source)
{
    switch (track.m_dataEssenceEncodingFamily) {
    case DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC:
        return std::make_shared<S436M::ANCPacketsAnalyzer>(std::move(source), track.m_editRate);
    case DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI:
        return std::make_shared<S436M::VBIDataAnalyzer>(std::move(source), track.m_editRate);
    default:
        KIV_THROW(NotImplemented, L"Data analyzer not implemented for this essence family: "
                                      << enumToWString(track.m_dataEssenceEncodingFamily) << L".");
    }
}

} // namespace

EssenceAnalyzer_ptr MXFTargetProcessor::createAnalyzerForSoundTrack(SoundTrackInfo_const_ptr track,
                                                                    DataIO::ElementUnitSource_ptr source)
{
    // Must come before the switch, so that the choice of analyzer and everything after it work on
    // the normalized track.
    if (applySonyConstraints())
        track = normalizeAES3ForSony(track);

    switch (track->m_soundEssenceEncoding) {
    // Dolby E travels in the place of PCM samples and so takes the same path as uncompressed
    // sound.
    case ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED:
    case ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E:
        return createAnalyzerForSoundEssenceEncodingUncompressed(track, std::move(source));
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2:
        return createAnalyzerForSoundEssenceEncodingMPEG1LayerII(track, std::move(source));
    // All four AAC variants use one analyzer; those with SBR are told apart later by their essence
    // coding.
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC:
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC_SBR:
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC:
    case ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC_SBR:
        return createAnalyzerForSoundEssenceEncodingAAC(track, std::move(source));
    default:
        KIV_THROW(NotImplemented, L"Sound analyzer not implemented for this encoding type:"
                                      << enumToWString(track->m_soundEssenceEncoding) << L".");
    }
}

EssenceAnalyzer_ptr
MXFTargetProcessor::createAnalyzerForSoundEssenceEncodingUncompressed(SoundTrackInfo_const_ptr track,
                                                                      DataIO::ElementUnitSource_ptr source)
{
    const SoundTrackInfo::SoundEssenceWrapping wrapping = track->m_soundEssenceWrapping;
    // Only the two ST 382 mappings, AES-3 and WAV, go further. The refusal comes before the source
    // is taken over.
    if (wrapping != ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382 && wrapping != ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382) {
        KIV_THROW(NotImplemented,
                  L"Sound analyzer not implemented for this wrapping type: " << enumToWString(wrapping) << L".");
    }
    return createWaveAnalyzerForSoundTrack(std::move(track), bytesOf(std::move(source)));
}

EssenceAnalyzer_ptr MXFTargetProcessor::createWaveAnalyzerForSoundTrack(SoundTrackInfo_const_ptr track,
                                                                        SliceSource_ptr source)
{
    const SoundTrackInfo::SoundEssenceEncoding encoding = track->m_soundEssenceEncoding;
    // The coding is checked again because this method takes any slice source and does not rely on
    // its caller having made the choice.
    KIV_ENFORCE(encoding == ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED ||
                    encoding == ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E,
                InvalidFormat, L"Encoding must be either UNCOMPRESSED or DolbyE.");

    const PCMToWave::WaveHeaderStructure waveHeader = waveHeaderOf(*track);
    // Checked before any analyzer is built, so sound of a wrong depth is refused early.
    enforceARDZDFSampleSize(waveHeader.bitsPerSample);

    // Has to happen before the analyzer is created, since the track is handed over there and a
    // later copy would not reach it.
    if (applyIMFConstraints())
        track = withReferencePictureRate(std::move(track), *m_assetInfo);
    // The analyzer reads wave data, so the raw samples pass through PCMToWave, which works from
    // the header built above. The track is copied, not moved, because it is read again below.
    const auto analyzer = createSoundAnalyzer<Wave::WaveEssenceAnalyzer>(
        track, std::make_shared<PCMToWave>(std::move(source), waveHeader), m_constraintFlags, *m_assetInfo);
    if (applyIMFConstraints())
        wrapAsIMFClip(*analyzer, *track, *m_assetInfo);

    // AES-3 tracks keep their wrapping unless the file is IMF. The second branch imposes AES-3
    // where a preset demands it, so a WAV track under Sony XAVC is wrapped in AES-3 with a
    // warning, while one without such a preset stays as it is.
    if (track->m_soundEssenceWrapping == ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382 && !applyIMFConstraints()) {
        analyzer->wrapInAES3(true);
    } else if (applyARDZDFConstraints() || applySonyXAVCConstraints() || applySMPTERDD9Constraints()) {
        analyzer->wrapInAES3(true);
        VANTREL_LOG_WARN(L"Even though the input media audio tracks are not using AES-3 wrapping, we're setting the "
                         L"output track to use AES-3 as the ARD/ZDF HDF/SDF or Sony XAVC or SMPTE RDD 9 presets are "
                         L"set.");
    }
    return analyzer;
}

// HDF accepts 24 bits only and SDF 16 bits only; with neither preset any depth passes. The value
// tested is the one that goes into the wave header.
void MXFTargetProcessor::enforceARDZDFSampleSize(std::uint16_t bitsPerSample) const
{
    if (applyARDZDFHDFConstraints())
        KIV_REQUIRE(bitsPerSample == 24, InvalidFormat,
                    L"The ARD_ZDF_HDF specification requires 24 bit audio. The target's sound has "
                        << bitsPerSample << L" bits: give the target a sound label of 24 bits.");
    else if (applyARDZDFSDFConstraints())
        KIV_REQUIRE(bitsPerSample == 16, InvalidFormat,
                    L"The ARD_ZDF_SDF specification requires 16 bit audio. The target's sound has "
                        << bitsPerSample << L" bits: give the target a sound label of 16 bits.");
}

// The track can be moved here because nothing reads it afterwards, unlike in the AAC method.
EssenceAnalyzer_ptr
MXFTargetProcessor::createAnalyzerForSoundEssenceEncodingMPEG1LayerII(SoundTrackInfo_const_ptr track,
                                                                      DataIO::ElementUnitSource_ptr source)
{
    return createSoundAnalyzer<MPEG::ESAudio::ESAudioEssenceAnalyzer>(std::move(track), bytesOf(std::move(source)),
                                                                      m_constraintFlags, *m_assetInfo);
}

EssenceAnalyzer_ptr MXFTargetProcessor::createAnalyzerForSoundEssenceEncodingAAC(SoundTrackInfo_const_ptr track,
                                                                                 DataIO::ElementUnitSource_ptr source)
{
    // The track is passed as a copy, since its encoding is still needed below to choose the label.
    auto analyzer = createSoundAnalyzer<MPEG::AAC::AACEssenceAnalyzer>(track, bytesOf(std::move(source)),
                                                                       m_constraintFlags, *m_assetInfo);
    // The frame headers do not tell of spectral band replication.
    if (track->m_soundEssenceEncoding == ASSETINFO_SOUNDESSENCEENCODING_MPEG2_AAC_LC_SBR)
        analyzer->essenceCoding(Labels::MPEG2_AAC_LC_SBR_SOUND_ESSENCE_CODING);
    else if (track->m_soundEssenceEncoding == ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC_SBR)
        analyzer->essenceCoding(Labels::MPEG4_AAC_LC_SBR_SOUND_ESSENCE_CODING);
    return analyzer;
}

// Only the picture part is used to choose the analyzer, and it receives the whole source. A
// compound track without pictures is refused before its picture information is read.
EssenceAnalyzer_ptr MXFTargetProcessor::createAnalyzerForCompoundTrack(CompoundTrackInfo_const_ptr track,
                                                                       DataIO::ElementUnitSource_ptr source)
{
    KIV_ENFORCE(track->m_pictureInfo != nullptr, InvalidFormat,
                L"Can't create a Picture analyzer for a Compound track without video.");
    return createAnalyzerForPictureTrack(track->m_pictureInfo, std::move(source));
}

EssenceAnalyzer_ptr MXFTargetProcessor::createAnalyzerForDataTrack(DataTrackInfo_const_ptr track,
                                                                   DataIO::ElementUnitSource_ptr source)
{
    // Tested first, so under ARD/ZDF a data track is refused whatever its family or size.
    if (applyARDZDFConstraints()) {
        KIV_THROW(InvalidFormat, L"Unsupported track kind for ARD_ZDF_HDF|ARD_ZDF_SDF specification. Data content is "
                                 L"not allowed by the specification.");
    }
    EssenceAnalyzer_ptr analyzer = createS436MAnalyzer(*track, bytesOf(std::move(source)));
    // A size of 0 means that no bound is known. Most presets then accept the track without a
    // bound, but XDCAM refuses it; any other size is passed to the analyzer as its limit.
    if (track->m_boundedEditUnitSize != 0) {
        analyzer->boundedEditUnitSize(track->m_boundedEditUnitSize);
    } else if (applySonyXDCAMConstraints()) {
        KIV_THROW(NotImplemented,
                  L"Data analyzer cannot add unbounded edit unit track. You can specify the bounded edit unit size by "
                  L"either adding that information in the MAD for sample based input or using source overrides.");
    }
    return analyzer;
}

} // namespace Vantrel::Processors::Op1a

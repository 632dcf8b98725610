/*
 * Configures the MXF writer for AVC tracks and enforces the rules of the Sony XAVC template.
 * activateConstraints switches the Sony mode on, and source wrapping, analyser type, padding,
 * header space and partitioning then depend on that flag. createAnalyzerForPictureTrack builds the
 * analyser and keeps a share of it, because its edit unit size later decides on padding and
 * partitions. Constraints must therefore be activated before the analyser is created, and the
 * analyser created before the creator is customised. In choosing the analyser and the partition
 * layout, ARD/ZDF HDF takes precedence over Sony.
 */
#include "Processors/Op1a/Flavours/MXFTargetProcessorAVC.h"

#include "Core/Rates.h"
#include "DataIO/ElementUnitSliceSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Op1a/Flavours/AVCAnalyzerCustomizers.h"
#include "Processors/Op1a/Flavours/EvenDurationSource.h"
#include "Processors/Op1a/Target/AnalyzerFailover.h"
#include "Processors/Op1a/Target/CustomizedSIDGenerator.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "platform/MXF/Writing/Creator.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors::Op1a {

namespace {

using PresetsAndOverrides::ContainerTemplate;

constexpr std::uint64_t mebibyte = std::uint64_t{1024} * 1024;
constexpr std::uint64_t headerMetadataSpace = 8 * mebibyte;
/// Sony's decks read the header metadata of XAVC files within the first mebibyte.
constexpr std::uint64_t sonyXAVCHeaderSpace = mebibyte;
// At 25 edit units a second a partition lasts 480 / 25 = 19.2 seconds, at 50 it lasts 9.6.
constexpr std::int64_t editUnitsPerPartition = 480;
constexpr std::uint32_t maximumSonyXAVCSoundTracks = 16;
constexpr std::uint8_t professionalChannelStatusMode = 1;
constexpr std::uint8_t sonyFirstChannelStatusByte = 0x85;

bool isIntraCoded(const PictureTrackInfo& track)
{
    return PictureTrackInfoHandler::isAVCIntra(track) || PictureTrackInfoHandler::isXAVCIntra(track);
}

// The mode is checked for each channel and a wrong one throws, whereas a first byte other than
// 0x85 only warns, once a track. The loop goes on after the warning because later channels may
// still have a wrong mode. Tracks without AES3 data pass.
void checkSonyXAVCChannelStatus(const SoundTrackInfo& track)
{
    if (!track.m_aes3Data)
        return;
    const AES3Data& aes3 = *track.m_aes3Data;
    bool warned = false;
    for (std::size_t j = 0; j < aes3.m_channelStatusModeVector.size(); ++j) {
        const unsigned mode = aes3.m_channelStatusModeVector[j];
        KIV_ENFORCE(mode == professionalChannelStatusMode, InvalidValue,
                    L"Invalid Channel Status Mode" << mode << L"for Channel " << j);
        // The fixed data may cover fewer channels than the modes do, so the index is checked
        // before it is used.
        if (j < aes3.m_fixedChannelStatusDataVector.size() && !warned) {
            const auto bytes = aes3.m_fixedChannelStatusDataVector[j].bytes();
            if (!bytes.empty() && bytes.front() != sonyFirstChannelStatusByte) {
                VANTREL_LOG_WARN(L"First byte of the m_fixedChannelStatusDataVector for channel "
                                 << j << L" does not match 0x85h as stated by the Sony XAVC specification");
                warned = true;
            }
        }
    }
}

} // namespace

MXFTargetProcessorAVC::~MXFTargetProcessorAVC()
{
    m_pictureAnalyzer.reset();
}

void MXFTargetProcessorAVC::activateConstraints(const ContainerConstraints& constraints)
{
    MXFTargetProcessor::activateConstraints(constraints);
    for (const PresetsAndOverrides::ContainerConstraint_ptr& constraint : constraints) {
        const auto* const named = dynamic_cast<const ContainerConstraintTemplate*>(constraint.get());
        if (!named || named->m_template != ContainerTemplate::SONY_XAVC)
            continue;
        m_applySonyXAVCConstraints = true;
        // A missing picture track counts as an unknown family, so it fails the check below like a
        // non-AVC one.
        const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(*getAssetInfo(), 0);
        const PictureEssenceEncodingFamily essenceEncodingFamily =
            picture ? PictureTrackInfoHandler::essenceEncodingFamily(*picture) : PICTUREESSENCEENCODINGFAMILY_UNKNOWN;
        KIV_ENFORCE(essenceEncodingFamily == PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10, InvalidFormat,
                    L"The Sony XAVC preset requires the usage of AVC media.");
        validateSoundTrackMetadataRestrictions();
    }

    const auto audioPreset = getAudioPreset();
    // The loop checks the asset's sound tracks; a preset brings its own track and channel numbers,
    // which are held to limits of their own. This waits for the loop, which is where the flag is
    // set.
    if (m_applySonyXAVCConstraints && audioPreset) {
        KIV_ENFORCE(audioPreset->m_numberOfAudioTracks <= 16 && audioPreset->m_numberOfAudioTracks % 2 == 0,
                    InvalidValue,
                    L"The Sony XAVC audio preset requires 0, 2, 4, 6, 8, 10, 12, 14 or 16 single channel audio "
                    L"elements.");
        KIV_ENFORCE(audioPreset->m_channelsPerAudioTrack == 1, InvalidValue,
                    L"The Sony XAVC audio preset requires single channel audio.");
    }
}

void MXFTargetProcessorAVC::validateSoundTrackMetadataRestrictions() const
{
    const AssetInfo& assetInfo = *getAssetInfo();
    const std::size_t soundTracksCount = AssetInfoHandler::soundTracksCount(assetInfo);
    KIV_ENFORCE(soundTracksCount <= maximumSonyXAVCSoundTracks && soundTracksCount % 2 == 0, InvalidValue,
                L"Sony XAVC specification requires 0, 2, 4, 6, 8, 10, 12, 14 or 16 single channel audio elements.");

    for (std::size_t i = 0; const SoundTrackInfo_const_ptr soundTrackInfo = AssetInfoHandler::soundTrack(assetInfo, i);
         ++i) {
        KIV_ENFORCE(soundTrackInfo->m_soundEssenceEncoding ==
                        SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED,
                    InvalidValue, L"Sony XAVC specification requires PCM audio");
        KIV_ENFORCE(soundTrackInfo->m_quantizationBits == 24, InvalidValue,
                    L"Sony XAVC specification requires 24bit PCM audio");
        KIV_ENFORCE(soundTrackInfo->m_audioSamplingRate == 48000, InvalidValue,
                    L"Sony XAVC specification requires 48 kHz audio.");
        KIV_ENFORCE(soundTrackInfo->m_channelsCount == 1, InvalidValue,
                    L"Sony XAVC specification requires single channel audio.");
        checkSonyXAVCChannelStatus(*soundTrackInfo);
    }
}

bool MXFTargetProcessorAVC::isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const
{
    return constraint.m_template == ContainerTemplate::SONY_XAVC ||
           MXFTargetProcessor::isConstraintTemplateAllowed(constraint);
}

// 0 stands for edit units of varying size, and also for an analyser not created yet; callers
// cannot tell the two apart.
std::uint32_t MXFTargetProcessorAVC::pictureBoundedEditUnitSize() const
{
    return m_pictureAnalyzer ? m_pictureAnalyzer->boundedEditUnitSize() : 0;
}

// A CBG file pads every element to one size; a VBR one leaves them all as they come.
bool MXFTargetProcessorAVC::padToCBE() const
{
    // Without Sony's constraints padding is on regardless of the picture. With them it depends on
    // the analyser, so asking before it exists gives false.
    return !m_applySonyXAVCConstraints || pictureBoundedEditUnitSize() != 0;
}

std::uint64_t MXFTargetProcessorAVC::getMetadataSpareSpace() const
{
    // The usual 8 MiB are 8'388'608 bytes. For Sony one KAG step is kept back from the mebibyte: a
    // grid of 512 bytes would leave 1'048'576 - 512 = 1'048'064.
    return m_applySonyXAVCConstraints ? sonyXAVCHeaderSpace - getKAGSize() : headerMetadataSpace;
}

std::uint64_t MXFTargetProcessorAVC::getMetadataMaximumSpace() const
{
    return m_applySonyXAVCConstraints ? sonyXAVCHeaderSpace - getKAGSize() : headerMetadataSpace;
}

std::uint32_t MXFTargetProcessorAVC::getKAGSize() const
{
    return applyARDZDFHDFConstraints() ? 1 : sectorKAGSize;
}

void MXFTargetProcessorAVC::customizeCreator(Creator& creator)
{
    MXFTargetProcessor::customizeCreator(creator);
    if (m_applySonyXAVCConstraints)
        creator.sidGenerator(std::make_unique<Vantrel::Op1a::CustomizedSIDGenerator>());

    // Complete in itself: the return skips the Sony index settings, the partitioning by edit units
    // and the sector grid, which would undo the KAG size of 1. The SID generator above is set
    // before it and stays in force if both sets of rules apply.
    if (applyARDZDFHDFConstraints()) {
        creator.nonEssenceKAGSize(1);
        creator.headerPartitionHasEssence(false);
        creator.useFirstContainerForIndexTableGenerationOnHeader(true);
        creator.writeRIP(true);
        creator.setPartitionMetadataSerializationListener(std::make_shared<ARDZDFHDFPrefaceAdjustmentListener>());
        return;
    }
    if (m_applySonyXAVCConstraints) {
        creator.createSeparatePartitionsForIndex(false);
        creator.indexSerializedBeforeFooter(true);
        creator.forceIndexSerializedBeforeFooter(true);
    }
    // Edit units of varying size: essence is kept out of the header partition and split into
    // partitions of 480 units. With a constant size both settings stay as the base class left
    // them.
    if (pictureBoundedEditUnitSize() == 0) {
        creator.headerPartitionHasEssence(false);
        creator.masterEditUnitsPerPartition(editUnitsPerPartition);
    }
    creator.nonEssenceKAGSize(sectorKAGSize);
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorAVC::createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr pictureTrackInfo,
                                                     DataIO::ElementUnitSource_ptr source)
{
    KIV_ENFORCE(PictureTrackInfoHandler::essenceEncodingFamily(*pictureTrackInfo) ==
                    PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10,
                InvalidFormat, L"AVC specifies picture track must be MPEG AVC");
    const PictureTrackInfo& track = *pictureTrackInfo;
    if (!isIntraCoded(track) && !PictureTrackInfoHandler::isAVCLongGOP(track))
        KIV_THROW(InvalidFormat, L"Such AVC encoding is not supported.");

    const bool rp2027 = Utilities::AVCIntraUtils::rp2027Constrained(track);
    // Only an RP 2027 track with the feature inactive gets false, and with it an MPEG-2 video
    // descriptor. The HDF and Sony analysers do not use this option.
    const bool cdciOption = !rp2027 || Utilities::isFeatureActive(Utilities::Features::OP1A_RP2027_CDCI_DESCRIPTOR);
    const bool isIntra = isIntraCoded(track);
    KIV_ENFORCE(!this->applySonyXAVCConstraints() || isIntra, NotImplemented,
                L"Cannot apply the Sony XAVC constraint to non-Intra essence. Not yet supported.");
    // Wraps the source before the slice source and the analyser see it, so neither meets a unit
    // that is dropped: 101 units come out as 100. The negated comparison includes RATE_4795
    // itself.
    if (m_applySonyXAVCConstraints && !(track.m_editRate < Core::RATE_4795))
        source = std::make_shared<EvenDurationSource>(std::move(source));

    // Decided here, before the analyser that a failover may make twice.
    const bool isXAVCIntra4K = m_applySonyXAVCConstraints && !applyARDZDFHDFConstraints();
    // The flag holds for any raster under Sony's constraints, not just 4K; for the others
    // aspectRatioOf gives none and the generic ratio stands.
    const std::optional<Rational32> xavcAspectRatio =
        isXAVCIntra4K ? AVCAnalyzerForSonyXAVCIntra4K::aspectRatioOf(track) : std::nullopt;
    // Captures by reference, so it must not be kept beyond this method. pictureTrackInfo is copied
    // and not moved, to be still there for a second run.
    const auto create = [&](MXF::SDK::DataIO::SliceSource_ptr recorded) {
        MXF::SDK::Templates::SharedPtr<DefaultAVCAnalyzerCustomizer> analyzer;
        if (applyARDZDFHDFConstraints()) {
            analyzer = std::make_shared<AVCAnalyzerForARDZDFHDF>(recorded, pictureTrackInfo, constraintFlags(), true);
        } else if (isXAVCIntra4K) {
            analyzer = std::make_shared<AVCAnalyzerForSonyXAVCIntra4K>(recorded, pictureTrackInfo, constraintFlags(),
                                                                       xavcAspectRatio);
            // The track's own size is a fallback for an analyser that reports 0; without it the
            // picture would count as variable in size and padToCBE would say false.
            if (analyzer->boundedEditUnitSize() == 0 && track.m_boundedEditUnitSize != 0)
                analyzer->boundedEditUnitSize(track.m_boundedEditUnitSize);
        } else {
            analyzer = std::make_shared<DefaultAVCAnalyzerCustomizer>(recorded, pictureTrackInfo, constraintFlags(),
                                                                      cdciOption);
        }
        analyzer->containsTemporalDependencies(!isIntra);
        analyzer->editRate(track.m_editRate);
        analyzer->rp2027_2007_Constraints(rp2027, true);
        return analyzer;
    };
    m_pictureAnalyzer =
        tryCreateAnalyzerSettingEditRate(std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source)), create);
    return m_pictureAnalyzer;
}

} // namespace Vantrel::Processors::Op1a

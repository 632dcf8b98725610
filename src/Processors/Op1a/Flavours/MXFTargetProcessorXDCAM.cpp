/*
 * Sets up the MXF writer for XDCAM MPEG-2 and refuses material that the layout does not allow. The
 * setup check tests the sound before the base class checks run; the creator settings then fix
 * partition length, alignment and index placement on top of those of the predictive base.
 * Partitioning follows one of three cases, tested in this order: the HDF constraints, the RDD 9
 * constraints, or neither. The chroma subsampling of the picture track decides which analyser
 * reads the essence and is handed the base's listener.
 */
#include "Processors/Op1a/Flavours/MXFTargetProcessorXDCAM.h"

#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Op1a/Flavours/XDCAMMPEGAnalyzers.h"
#include "Processors/Op1a/Target/CustomizedSIDGenerator.h"
#include "platform/MXF/Index/IndexTableSegment.h"
#include "platform/MXF/Metadata/PrimerPack.h"
#include "platform/MXF/Writing/Creator.h"
#include "platform/MXF/Writing/GenericOPBuilder.h"

#include <algorithm>

namespace Vantrel::Processors::Op1a {

namespace {

using PresetsAndOverrides::ContainerTemplate;
namespace IndexTablesULs = MXF::SDK::IndexTables::IndexTablesULs;

constexpr std::uint64_t hdfHeaderMetadataSpareSpace = 2'000'000;
constexpr std::uint64_t headerMetadataSpareSpace = std::uint64_t{224} * 1024;
constexpr std::uint64_t headerMetadataMaximumSpace = std::uint64_t{256} * 1024 * 1024 - 32;
constexpr std::int64_t hdfEditUnitsPerPartition = 240;
constexpr std::int64_t editUnitsPerPartition = 480;

struct PartitionPeriod {
    Rational32 editRate;
    std::int64_t editUnits;
};

// Each entry comes to roughly ten seconds: 240 units at 25 last 9.6 s, 300 at 30000/1001 last
// 10.01 s. A rate that is not listed, such as a whole 30, is refused when the creator is set up
// for RDD 9.
constexpr PartitionPeriod rdd9PartitionPeriods[] = {
    {Core::RATE_2398, 240}, {Core::RATE_25, 240}, {Core::RATE_2997, 300}, {Core::RATE_50, 480}, {Core::RATE_5994, 600},
};

struct LocalTag {
    const char* text; ///< Two hexadecimal bytes with a dot between them.
    MXF::SDK::Types::UniversalLabel label;
};

// Declared whether or not the header holds an index segment, as decks that read RDD 9 files expect.
constexpr LocalTag indexTableLocalTags[] = {
    {"3F.0B", IndexTablesULs::indexEditRate},   {"3F.0C", IndexTablesULs::indexStartPosition},
    {"3F.0D", IndexTablesULs::indexDuration},   {"3F.05", IndexTablesULs::editUnitByteCount},
    {"3F.06", IndexTablesULs::indexSID},        {"3F.07", IndexTablesULs::bodySID},
    {"3F.08", IndexTablesULs::sliceCount},      {"3F.0E", IndexTablesULs::positionTableCount},
    {"3F.09", IndexTablesULs::deltaEntryArray}, {"3F.0A", IndexTablesULs::indexEntryArray},
};

// Expects five characters and skips the one at index 2, the dot. "3F.0B" gives 0x3F << 8 | 0x0B =
// 0x3F0B; a pair without a leading hexadecimal digit makes std::stoul throw.
std::uint16_t localTagOf(const char* text)
{
    const auto byte = [](const char* digits) {
        return static_cast<std::uint16_t>(std::stoul(std::string(digits, 2), nullptr, 16));
    };
    return static_cast<std::uint16_t>(byte(text) << 8 | byte(text + 3));
}

void setupIndexTableLocalTagInPrimer(MXF::SDK::Metadata::PartitionMetadata& metadata)
{
    for (const LocalTag& tag : indexTableLocalTags)
        metadata.primer().add(localTagOf(tag.text), tag.label);
}

} // namespace

// The two XDCAM templates are added to what the base accepts and do not replace it.
bool MXFTargetProcessorXDCAM::isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const
{
    return constraint.m_template == ContainerTemplate::SMPTE_RDD9 ||
           constraint.m_template == ContainerTemplate::SONY_XDCAM ||
           MXFTargetProcessorPredictive::isConstraintTemplateAllowed(constraint);
}

void MXFTargetProcessorXDCAM::preCheckSetupParameters()
{
    // Runs ahead of the base checks and only under the RDD 9 constraints; other XDCAM files skip
    // these sound rules.
    if (applySMPTERDD9Constraints())
        checkRDD9Sound();
    MXFTargetProcessorPredictive::preCheckSetupParameters();
}

// Breaking a rule on channels, coding, sampling rate or bit depth throws, while an unusual pairing
// of sound with chroma format only logs a warning. Channels are counted for the asset; the other
// sound properties are read from the first sound track alone.
void MXFTargetProcessorXDCAM::checkRDD9Sound() const
{
    const AssetInfo& assetInfo = *getAssetInfo();
    const std::uint32_t channels = AssetInfoHandler::soundChannelsCount(assetInfo);
    // A count of zero also fails here, before the first sound track is dereferenced below.
    KIV_ENFORCE(channels == 2 || channels == 4 || channels == 8, OperationNotAllowed,
                L"Annex B @ SMPTE RDD 9:2013: SMPTE RDD-9 requires the audio to have 2, 4 or 8 channels. "
                    << channels << L" channels have been provided.");

    const SoundTrackInfo& sound = *AssetInfoHandler::soundTrack(assetInfo, 0);
    KIV_ENFORCE(SoundTrackInfoHandler::essenceEncodingFamily(sound) == SOUNDESSENCEENCODINGFAMILY_UNCOMPRESSED &&
                    sound.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED,
                InvalidFormat,
                L"As per section 5.4 @ SMPTE RDD 9:2013, only uncompressed PCM audio wrapped as AES3 is supported "
                L"when SMPTE RDD 9 target preset is activated.");
    // Compared as an exact fraction, so a rate such as 48000000/1001 is refused.
    KIV_ENFORCE(sound.m_audioSamplingRate.numerator() == 48000 && sound.m_audioSamplingRate.denominator() == 1,
                InvalidFormat,
                L"According to Table 1 in section 4 @ SMPTE RDD 9:2013, only 48KHz PCM audio is supported when SMPTE "
                L"RDD 9 target preset is activated.");
    const std::uint32_t bits = sound.m_quantizationBits;
    KIV_ENFORCE(bits == 16 || bits == 24, InvalidFormat,
                L"According to Table C.2 in section C @ SMPTE RDD 9:2013, only 16-bit or 24-bit PCM audio is "
                L"supported when SMPTE RDD 9 target preset is activated.");

    const PictureTrackInfo& picture = *AssetInfoHandler::pictureTrack(assetInfo, 0);
    // A value of 2 covers both 4:2:2 and 4:2:0, which the vertical value tells apart below: 1 for
    // the former, 2 for the latter. 4:4:4 stops here.
    KIV_ENFORCE(PictureTrackInfoHandler::horizontalSubsampling(picture) == 2, InvalidFormat,
                L"SMPTE RDD 9:2013 only supports 4:2:2 and 4:2:0 MPEG essence");
    const std::uint32_t vertical = PictureTrackInfoHandler::verticalSubsampling(picture);
    if (vertical == 1) {
        constexpr const wchar_t* pairing = L"Annex B @ SMPTE RDD 9:2013 strictly defines MPEG-2 4:2:2P@HL media to "
                                           L"be paired with 8 channels of 24 bit audio. Current media has ";
        // Each mismatch gets its own warning: 4:2:2 with 4 channels of 16 bits logs two and still
        // passes.
        if (channels != 8)
            VANTREL_LOG_WARN(pairing << channels << L" channels.");
        if (bits != 24)
            VANTREL_LOG_WARN(pairing << bits << L" quantization bits.");
    } else if (vertical == 2) {
        constexpr const wchar_t* pairing = L"Annex B @ SMPTE RDD 9:2013 strictly defines MPEG-2 MP@HL 4:2:0 media to "
                                           L"be paired with 2 or 4 channels of 16 bit audio. Current media has ";
        if (channels != 2 && channels != 4)
            VANTREL_LOG_WARN(pairing << channels << L" channels.");
        if (bits != 16)
            VANTREL_LOG_WARN(pairing << bits << L" quantization bits.");
    } else {
        KIV_THROW(InvalidFormat, L"Unrecognized chroma subsampling having horizantal subsampling equal to 2 and "
                                 L"vertical subsampling equal to "
                                     << vertical << L".");
    }
}

void MXFTargetProcessorXDCAM::customizeOPBuilder(GenericOPBuilder& builder)
{
    builder.suppressMultipleWrappingsUL(false);
}

void MXFTargetProcessorXDCAM::customizeMetadataOnSetup(PartitionMetadata& metadata)
{
    setupIndexTableLocalTagInPrimer(metadata);
    MXFTargetProcessorPredictive::customizeMetadataOnSetup(metadata);
}

// The HDF constraints ask for 2,000,000 spare bytes, other files for 224 * 1024 = 229,376.
std::uint64_t MXFTargetProcessorXDCAM::getMetadataSpareSpace() const
{
    return applyARDZDFHDFConstraints() ? hdfHeaderMetadataSpareSpace : headerMetadataSpareSpace;
}

std::uint64_t MXFTargetProcessorXDCAM::getMetadataMaximumSpace() const
{
    return headerMetadataMaximumSpace;
}

std::uint32_t MXFTargetProcessorXDCAM::getKAGSize() const
{
    return sectorKAGSize;
}

void MXFTargetProcessorXDCAM::customizeCreator(Creator& creator)
{
    // Has to come first: it may turn on the index before the footer, which the RDD 9 branch below
    // turns off again.
    MXFTargetProcessorPredictive::customizeCreator(creator);
    creator.sidGenerator(std::make_unique<Vantrel::Op1a::CustomizedSIDGenerator>());
    creator.writeRIP(true);
    creator.footerHasMetadata(false);
    creator.metadataRepetitionPeriod(0);
    // The same grid that getKAGSize returns, so that essence and the rest share one alignment.
    creator.nonEssenceKAGSize(sectorKAGSize);
    creator.headerPartitionHasEssence(false);
    creator.serializationOrder(MXF::SDK::Metadata::SerializationOrder::DepthFirst);

    // Tested before RDD 9, so when both apply the period of 240 units holds at any edit rate and
    // the index stays before the footer.
    if (applyARDZDFHDFConstraints()) {
        creator.masterEditUnitsPerPartition(hdfEditUnitsPerPartition);
    } else if (applySMPTERDD9Constraints()) {
        const Rational32 editRate = AssetInfoHandler::computeEditRate(*getAssetInfo());
        // The rate must match an entry exactly: 25 gives 240 units, 60000/1001 gives 600, and a
        // whole 24 throws because there is no default.
        const auto period = std::ranges::find(rdd9PartitionPeriods, editRate, &PartitionPeriod::editRate);
        KIV_ENFORCE(period != std::end(rdd9PartitionPeriods), OperationNotAllowed,
                    L"Unsupported edit rate of " << editRate << L" for SMPTE RDD 9 wrapping.");
        creator.masterEditUnitsPerPartition(period->editUnits);
        creator.indexSerializedBeforeFooter(false);
    } else {
        // A fixed count, so the time it covers depends on the rate: 480 units last 19.2 s at 25
        // and 9.6 s at 50.
        creator.masterEditUnitsPerPartition(editUnitsPerPartition);
    }
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorXDCAM::createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                       DataIO::ElementUnitSource_ptr source,
                                                       PredictiveMetadataSerializationListener& listener)
{
    using namespace MXFTargetProcessorXDCAM_Utilities;
    KIV_ENFORCE(PictureTrackInfoHandler::essenceEncodingFamily(*track) == PICTUREESSENCEENCODINGFAMILY_MPEG_2,
                InvalidFormat, L"XDCAM HD specifies picture track must be MPEG 2");
    // Missing compressed data is not taken for either format: both tests fail and the exception at
    // the end is reached.
    const std::optional<CompressedData>& chroma = track->m_compressedData;
    if (chroma && chroma->m_horizontalSubSampling == 2 && chroma->m_verticalSubsampling == 1)
        return std::make_shared<XDCAMHD422Analyzer>(std::move(source), track, listener, constraintFlags());
    if (chroma && chroma->m_horizontalSubSampling == 2 && chroma->m_verticalSubsampling == 2)
        return std::make_shared<XDCAM420Analyzer>(std::move(source), track, listener, constraintFlags());
    KIV_THROW(InvalidFormat, L"Unexpected chroma subsampling in XDCAM media.");
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorXDCAM::createAnalyzerForSoundEssenceEncodingMPEG1LayerII(SoundTrackInfo_const_ptr,
                                                                           DataIO::ElementUnitSource_ptr)
{
    // The predictive base would pass such a track on if its pre-charge matched the pictures; this
    // flavour refuses it whatever the pre-charge.
    KIV_THROW(InvalidFormat, L"Cannot wrap MPEG-1 Layer II audio inside an XDCAM-like RDD-9 file.");
}

} // namespace Vantrel::Processors::Op1a

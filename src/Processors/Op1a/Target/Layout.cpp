// How the target processor lays a file out, unless a flavour says otherwise.
#include "Processors/Op1a/MXFTargetProcessor.h"

#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Processors/Op1a/Target/HDFIndexTableGenerator.h"
#include "Processors/Op1a/Target/TargetSink.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Writing/Creator.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors::Op1a {

namespace {

constexpr std::uint64_t kibibyte = 1024;
constexpr std::uint64_t mebibyte = 1024 * kibibyte;
constexpr std::uint64_t ardZdfMetadataSpace = 2 * mebibyte;

constexpr Rational64 secondsPerPartition = 10;
constexpr Rational64 imfSecondsPerPartition = 60;

} // namespace

MXFTargetProcessor::UniversalLabel MXFTargetProcessor::getMuxUniversalLabel() const
{
    return Utilities::EssenceUtilities::Labels::MULTIPLE_WRAPPINGS_CONTAINER_UL;
}

bool MXFTargetProcessor::padToCBE() const
{
    // The first picture track decides; a file without pictures isn't padded on this ground.
    const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(*m_assetInfo, 0);
    return picture && PictureTrackInfoHandler::isD10Compatible(*picture);
}

// Under the ARD/ZDF constraints the spare and the maximum space are the same 2 * 1024 * 1024 =
// 2097152 bytes; otherwise 65536 bytes are spare and the maximum is 1048576.
std::uint64_t MXFTargetProcessor::getMetadataSpareSpace() const
{
    return applyARDZDFConstraints() ? ardZdfMetadataSpace : 64 * kibibyte;
}

std::uint64_t MXFTargetProcessor::getMetadataMaximumSpace() const
{
    return applyARDZDFConstraints() ? ardZdfMetadataSpace : mebibyte;
}

// Clip-wrapped essence has its complete index in the header and none in the footer; otherwise the
// index is distributed, and the footer has a complete one.
MXFTargetProcessor::IndexTableGeneration MXFTargetProcessor::getHeaderIndexStrategy() const
{
    return m_clipWrapped ? IndexTableGeneration::Complete : IndexTableGeneration::Distributed;
}

MXFTargetProcessor::IndexTableGeneration MXFTargetProcessor::getFooterIndexStrategy() const
{
    return m_clipWrapped ? IndexTableGeneration::None : IndexTableGeneration::Complete;
}

void MXFTargetProcessor::setupIndexTableGenerator(Source& source)
{
    if (applyARDZDFHDFConstraints()) {
        auto generator = std::make_unique<HDFIndexTableGenerator>(m_clipWrapped);
        // The generator belongs to the source after the move, so this pointer is taken first and
        // owns nothing. With the strategy above, clip-wrapped files don't set it, as their flags
        // don't wait for the end of the essence.
        if (getFooterIndexStrategy() != IndexTableGeneration::None)
            m_hdfIndexTableGenerator = generator.get();
        source.indexTableGenerator(std::move(generator));
    }
    // The settings from here on go to the generator that the source has now, so they must follow
    // the replacement.
    if (Utilities::isFeatureActive(Utilities::Features::SERIALIZE_VBE_BYTE_COUNT) && !applySonyXAVCConstraints())
        source.indexTableGenerator().serializeVBEByteCountIfApplicable(true);
    if (applySonyConstraints())
        source.indexTableGenerator().indexSegmentKAG(getKAGSize());
}

void MXFTargetProcessor::initializeCreator(std::unique_ptr<Source> source)
{
    // The creator only borrows the sink, which m_sink must keep alive for as long as the creator
    // writes.
    m_creator = std::make_unique<Creator>(metadata(), MXF::SDK::Templates::borrowed(m_sink->sink()),
                                          getMetadataSpareSpace(), getMetadataMaximumSpace());
    m_creator->serializationOrder(MXF::SDK::Metadata::SerializationOrder::DepthFirst);
    customizeCreator(*m_creator);

    // Set after customizeCreator(), so these two cases prevail. A closed header is already final;
    // on a sink without random access the header can't be rewritten, so the footer has to carry
    // the metadata.
    if (m_constraintFlags.m_closedMetadata)
        m_creator->footerHasMetadata(false);
    else if (!m_sink->randomAccessSink())
        m_creator->footerHasMetadata(true);

    m_creator->addSource(std::move(source), getHeaderIndexStrategy(), getFooterIndexStrategy(),
                         getIndexTableSegmentType());
    m_creator->addListener(m_partitionSwitchingListener);
}

void MXFTargetProcessor::customizeCreator(Creator& creator)
{
    creator.nonEssenceKAGSize(getKAGSize());
    if (!m_clipWrapped) {
        creator.writeRIP(true);
        creator.masterSecondsPerPartition(secondsPerPartition);
        creator.headerPartitionHasEssence(false);
        if (!Utilities::isFeatureActive(Utilities::Features::OP1A_DO_NOT_SERIALIZE_LAST_INDEX_SEGMENT_BEFORE_FOOTER))
            creator.indexSerializedBeforeFooter(true);
    }
    // Has to come last: an IMF file that isn't clip-wrapped gets 60 seconds a partition instead of
    // 10, and its index before the footer whatever the feature flag says.
    if (applyIMFConstraints()) {
        creator.writeRIP(true);
        creator.headerPartitionHasEssence(false);
        creator.createSeparatePartitionsForIndex(true);
        creator.indexSerializedBeforeFooter(true);
        creator.masterSecondsPerPartition(imfSecondsPerPartition);
    }
}

} // namespace Vantrel::Processors::Op1a

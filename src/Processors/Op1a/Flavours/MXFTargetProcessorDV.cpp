/*
 * Sets up a DV target by overriding hooks of the base target, with one switch, whether the ARD/ZDF
 * SDF constraints apply, deciding the spare space, the grid and the place of the essence together.
 */
#include "Processors/Op1a/Flavours/MXFTargetProcessorDV.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Op1a/Target/CustomizedSIDGenerator.h"
#include "platform/MXF/Writing/Creator.h"

namespace Vantrel::Processors::Op1a {

namespace {

constexpr std::uint64_t mebibyte = std::uint64_t{1024} * 1024;

} // namespace

// The limits of the generic target do not apply: a DV file is described by its one picture or compound track.
void MXFTargetProcessorDV::preCheckSetupParameters()
{
    const AssetInfo& assetInfo = *getAssetInfo();
    // Either count being one is enough, so an asset with no picture track but one compound track
    // passes; other tracks are not looked at.
    KIV_ENFORCE(AssetInfoHandler::pictureTracksCount(assetInfo) == 1 ||
                    AssetInfoHandler::compoundTracksCount(assetInfo) == 1,
                InvalidFormat, L"MXFTargetProcessor requires exactly one picture track");
}

std::uint64_t MXFTargetProcessorDV::getMetadataSpareSpace() const
{
    // Without the constraints the header metadata gets 1,048,576 bytes to grow in.
    return applyARDZDFSDFConstraints() ? MXFTargetProcessor::getMetadataSpareSpace() : mebibyte;
}

std::uint32_t MXFTargetProcessorDV::getKAGSize() const
{
    return applyARDZDFSDFConstraints() ? 1 : sectorKAGSize;
}

void MXFTargetProcessorDV::customizeCreator(Creator& creator)
{
    const bool sdf = applyARDZDFSDFConstraints();
    creator.sidGenerator(std::make_unique<Vantrel::Op1a::CustomizedSIDGenerator>());
    creator.writeRIP(true);
    if (sdf)
        creator.useFirstContainerForIndexTableGenerationOnHeader(true);
    // Essence leaves the header partition in just the case where the header index is told to use
    // the first container.
    creator.headerPartitionHasEssence(!sdf);
    creator.nonEssenceKAGSize(getKAGSize());
    creator.serializationOrder(MXF::SDK::Metadata::SerializationOrder::DepthFirst);
}

} // namespace Vantrel::Processors::Op1a

/*
 * Accepts an IMF file asset as the target, provided that the feature toggle is on, and makes the
 * processor that writes the package. The track customisations are inherited unchanged, so the work
 * lies in the checks of `setup` and in `createTargetProcessor`, which must follow it.
 */
#include "ChainProcessing/Target/IMFChainTargetProvider.h"

#include "ChainProcessing/Target/MXFTargetProcessorFactory.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Processors/IMF/IMFTargetProcessor.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

namespace Vantrel::ChainProcessing {

void IMFChainTargetProvider::setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
                                   const MediaParameters&)
{
    // Comes first so that, with the toggle off, the job fails for that reason whatever the asset
    // is.
    if (!Utilities::isFeatureActive(Utilities::Features::ENABLE_IMF))
        KIV_THROW(OperationNotAllowed,
                  L"IMF package creation is experimental and not enabled in the default configuration settings. "
                  L"Please check the ENABLE_IMF toggle for more information.");
    const auto* const asset = dynamic_cast<const FileBasedAsset*>(&targetAsset);
    KIV_ENFORCE(asset != nullptr, InvalidFormat, L"IMFChainTargetProvider requires a FileBasedAsset as an input.");
    // The cast alone is not enough, because assets of other kinds, such as Wave, can be file-based
    // too.
    KIV_ENFORCE(asset->assetKind() == AssetKind::IMF_MEDIA_ASSET, InvalidFormat,
                L"IMFChainTargetProvider requires an IMF file based asset as an input.");
    // Stored last, so a refused first `setup` leaves the pointer null and `createTargetProcessor`
    // still throws.
    m_targetAsset = asset;
    m_session = &session;
}

Processors::PullTargetProcessor_ptr IMFChainTargetProvider::createTargetProcessor(const wchar_t* name,
                                                                                  AssetInfo_const_ptr assetInfo)
{
    KIV_ENFORCE(m_targetAsset != nullptr, InvalidState, L"IMFChainTargetProvider has not yet been set up.");
    // Reads the track description, which must not be null, before it is moved into the processor
    // below.
    requireOneEditRate(*assetInfo);
    // The processor makes its track-file targets while it is constructed, so the factory need not outlive it.
    const MXFTargetProcessorFactory trackFileTargets;
    return std::make_shared<Processors::IMF::IMFTargetProcessor>(
        *m_session, std::wstring(name) + L"_IMFTargetProcessor", trackFileTargets, std::move(assetInfo),
        *m_targetAsset);
}

} // namespace Vantrel::ChainProcessing

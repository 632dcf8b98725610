#pragma once

#include "Processors/PullTargetProcessor.h"

namespace Vantrel::ChainProcessing {

/// Chooses the flavour of the OP1a writer by the target's first picture track.
class MXFTargetProcessorFactory final : public Processors::IPullTargetProcessorFactory {
public:
    Processors::PullTargetProcessor_ptr create(const MediaSessionInternal& session, const std::wstring& name,
                                               const IMediaAsset& targetAsset,
                                               AssetInfo_const_ptr targetAssetInfo) const override;
};

/// Throws `InvalidFormat` unless all tracks that have an edit rate have the same.
void requireOneEditRate(const AssetInfo& assetInfo);

} // namespace Vantrel::ChainProcessing

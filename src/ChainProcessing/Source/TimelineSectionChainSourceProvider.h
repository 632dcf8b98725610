#pragma once

#include "ChainProcessing/Source/IChainSourceProvider.h"

#include <cstdint>
#include <vector>

namespace Vantrel::ChainProcessing {

/// The source of the inner chain that plays one source of a section of an edit list: the provider of the inner
/// session's input reads it, described as the edit list computed it, and the tracks that no edit track takes are
/// hidden. It cannot seek.
class TimelineSectionChainSourceProvider final : public IChainSourceProvider {
public:
    /// `tracksToRemove` are indexes of the source's tracks, ascending.
    TimelineSectionChainSourceProvider(AssetInfo_const_ptr sourceAssetInfo,
                                       const std::vector<std::uint64_t>& tracksToRemove);

    /// Each extractor hands out a copy of its own, so that the chain's fixes stay in its chain.
    std::unique_ptr<IAssetInfoExtractor> createAssetInfoExtractor() const override;
    /// Throws `InvalidElement` for an input that no provider reads.
    Processors::SourcePushProcessor_ptr createSourceProcessor(const wchar_t* name, const MediaSessionInternal& session,
                                                              AssetInfo_const_ptr assetInfo) const override;
    bool seekSupported() const override { return false; }

private:
    const AssetInfo_const_ptr m_sourceAssetInfo;
    const std::vector<std::uint64_t> m_tracksToRemove;
};

} // namespace Vantrel::ChainProcessing

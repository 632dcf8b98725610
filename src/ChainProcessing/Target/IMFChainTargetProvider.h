#pragma once

#include "ChainProcessing/Target/BaseChainTargetProvider.h"

#include <Vantrel/FileBasedAsset.h>

namespace Vantrel::ChainProcessing {

/// An IMF package: one track file for each essence track, laid out as the chain computed them.
class IMFChainTargetProvider final : public BaseChainTargetProvider {
public:
    /// Refuses everything while the feature toggle `ENABLE_IMF` is off, and any asset but an IMF file-based one.
    void setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
               const MediaParameters& mediaParameters) override;

    /// Checks that all tracks share one edit rate, and makes the package writer.
    Processors::PullTargetProcessor_ptr createTargetProcessor(const wchar_t* name,
                                                              AssetInfo_const_ptr assetInfo) override;

private:
    const FileBasedAsset* m_targetAsset = nullptr;
    const MediaSessionInternal* m_session = nullptr;
};

} // namespace Vantrel::ChainProcessing

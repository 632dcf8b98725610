#pragma once

#include "Processors/Op1a/Flavours/MXFTargetProcessorPredictive.h"

namespace Vantrel::Processors::Op1a {

/// Writes AVC long-GOP and H.264 pictures. A ZDF proxy, an H.264 proxy or a High profile stream of at most
/// 100 Mb/s, gets a partition every ten seconds and a footer with metadata; any other a partition every 480 units.
class MXFTargetProcessorAVCLongGOP final : public MXFTargetProcessorPredictive {
public:
    MXFTargetProcessorAVCLongGOP(const MediaSessionInternal& session, const std::wstring& name,
                                 AssetInfo_const_ptr assetInfo, const FileBasedAsset& targetAsset);

protected:
    std::uint32_t getKAGSize() const override { return m_settings.kagSize; }
    void customizeCreator(Creator& creator) override;
    EssenceAnalyzer_ptr createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                      DataIO::ElementUnitSource_ptr source,
                                                      PredictiveMetadataSerializationListener& listener) override;

private:
    struct Settings {
        bool isZDFProxy = false;
        std::uint32_t kagSize = sectorKAGSize; ///< Of the essence and of the rest.
    };

    static Settings decideSettings(const AssetInfo& assetInfo, const FileBasedAsset& targetAsset);

    const Settings m_settings;
};

} // namespace Vantrel::Processors::Op1a

/*
 * Sets up the writing of AVC long-GOP tracks and decides whether the file is a ZDF proxy. That is
 * settled once, in the constructor, from the target's video template or, failing that, the picture
 * track; the result then steers partition length and footer metadata. The picture analyser is
 * built through a failover helper and holds back GOP properties of the sub-descriptor until it is
 * done with the stream.
 */
#include "Processors/Op1a/Flavours/MXFTargetProcessorAVCLongGOP.h"

#include "DataIO/ElementUnitSliceSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Op1a/Flavours/PredictiveEssenceAnalyzerCustomizer.h"
#include "Processors/Op1a/Target/AnalyzerFailover.h"
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Writing/Creator.h"

#include <string_view>

namespace Vantrel::Processors::Op1a {

namespace {

using MXF::SDK::GenericContainer::MPEG::AVC::AVCEssenceAnalyzer;

constexpr std::wstring_view zdfProxyTemplate = L"H.264";
constexpr std::uint64_t maximumZDFProxyBitRate = 100'000'000;
/// MPEG-1 audio frames are not aligned to a sector, so an all-MPEG proxy packs them closer.
constexpr std::uint32_t mpegAudioProxyKAGSize = 16;
// Ten seconds at 25 frames a second are 250 edit units, about half of the 480 that other files put
// in a partition.
constexpr Rational64 MASTER_ZDF_PROXY_SECONDS_PER_PARTITION = 10;
constexpr std::int64_t editUnitsPerPartition = 480;

/// Describes no GOP until the whole stream is known, since the rest of it could contradict the start.
class AVCLongGOPAnalyzerCustomized final : public PredictiveEssenceAnalyzerCustomizer<AVCEssenceAnalyzer> {
public:
    using PredictiveEssenceAnalyzerCustomizer::PredictiveEssenceAnalyzerCustomizer;

private:
    void customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor) override
    {
        PredictiveEssenceAnalyzerCustomizer::customizePictureDescriptor(descriptor);
        // Once done() is true the values of the base call stay. A descriptor without a
        // sub-descriptor, or whose first is not AVC, is no error here.
        if (done() || descriptor.linkedSubDescriptorsCount() == 0)
            return;
        auto* const sub = dynamic_cast<Structural::AVCSubDescriptor*>(descriptor.linkedSubDescriptor(0));
        if (!sub)
            return;
        // Cleared after the base call, so that nothing it has filled in remains. An empty optional
        // leaves the property unstated, where 0 or false would be a claim about the stream.
        sub->avcConstantBPictureFlag(std::nullopt);
        sub->avcClosedGOPIndicator(std::nullopt);
        sub->avcIdenticalGOPIndicator(std::nullopt);
        sub->avcMaximumGOPSize(std::nullopt);
        sub->avcMaximumBPictureCount(std::nullopt);
        sub->avcAverageBitrate(std::nullopt);
        sub->avcMaximumRefFrames(std::nullopt);
        sub->avcSequenceParameterSetFlag(std::nullopt);
        sub->avcPictureParameterSetFlag(std::nullopt);
    }
};

// Stops at the first track of another kind. An asset without sound gives false, so the closer
// packing needs at least one MPEG-1 track.
bool hasOnlyMPEG1Audio(const AssetInfo& assetInfo)
{
    std::size_t count = 0;
    for (; const SoundTrackInfo_const_ptr sound = AssetInfoHandler::soundTrack(assetInfo, count); ++count) {
        if (!SoundTrackInfoHandler::isMPEG1Audio(*sound))
            return false;
    }
    return count > 0;
}

} // namespace

// assetInfo is copied to the base class and not moved, since decideSettings still reads it
// afterwards.
MXFTargetProcessorAVCLongGOP::MXFTargetProcessorAVCLongGOP(const MediaSessionInternal& session,
                                                           const std::wstring& name, AssetInfo_const_ptr assetInfo,
                                                           const FileBasedAsset& targetAsset)
    : MXFTargetProcessorPredictive(session, name, assetInfo, targetAsset),
      m_settings(decideSettings(*assetInfo, targetAsset))
{
}

// The template is compared whole: "H.264 800kbps" or "AVC-LongG G12" do not make a proxy.
MXFTargetProcessorAVCLongGOP::Settings MXFTargetProcessorAVCLongGOP::decideSettings(const AssetInfo& assetInfo,
                                                                                    const FileBasedAsset& targetAsset)
{
    Settings settings;
    const wchar_t* const videoTemplate = targetAsset.videoTemplate();
    // A template that is set decides alone, whatever the track holds; a null or empty one leaves
    // it to the picture.
    if (videoTemplate && *videoTemplate) {
        // One side is a string view, so this compares characters, including their case, and not
        // addresses.
        settings.isZDFProxy = videoTemplate == zdfProxyTemplate;
    } else if (const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(assetInfo, 0)) {
        // H.264 makes a proxy at any bit rate, the High LongG encoding only up to the limit:
        // 100'000'000 still counts, 100'000'001 does not.
        settings.isZDFProxy =
            PictureTrackInfoHandler::isH264(*picture) ||
            (picture->m_pictureEssenceEncoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH &&
             picture->m_videoBitRate <= maximumZDFProxyBitRate);
    }
    if (settings.isZDFProxy && hasOnlyMPEG1Audio(assetInfo))
        settings.kagSize = mpegAudioProxyKAGSize;
    return settings;
}

void MXFTargetProcessorAVCLongGOP::customizeCreator(Creator& creator)
{
    MXFTargetProcessorPredictive::customizeCreator(creator);
    // Partitions are measured in time for a proxy and in edit units otherwise; each file gets one
    // of the two settings. They follow the base call so that they win over what it sets.
    if (m_settings.isZDFProxy)
        creator.masterSecondsPerPartition(MASTER_ZDF_PROXY_SECONDS_PER_PARTITION);
    else
        creator.masterEditUnitsPerPartition(editUnitsPerPartition);
    creator.footerHasMetadata(m_settings.isZDFProxy);
    creator.metadataRepetitionPeriod(0);
    creator.nonEssenceKAGSize(getKAGSize());
    creator.headerPartitionHasEssence(false);
    creator.serializationOrder(MXF::SDK::Metadata::SerializationOrder::DepthFirst);
}

MXFTargetProcessor::EssenceAnalyzer_ptr
MXFTargetProcessorAVCLongGOP::createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                            DataIO::ElementUnitSource_ptr source,
                                                            PredictiveMetadataSerializationListener& listener)
{
    KIV_ENFORCE(PictureTrackInfoHandler::essenceEncodingFamily(*track) == PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10,
                InvalidFormat, L"MXFTargetProcessorAVCLongGOP only supports MPEG-4 Part 10 predictive media.");
    constexpr std::uint8_t streamID = 0xE0;
    constexpr bool cdciDescriptor = true;
    // Holds references to the parameters and so must not outlive this call. track is copied, not
    // moved, to be still there for the edit rate below and for a second attempt.
    const auto create = [&](MXF::SDK::DataIO::SliceSource_ptr recorded) {
        auto analyzer = std::make_shared<AVCLongGOPAnalyzerCustomized>(recorded, track, listener, constraintFlags(),
                                                                       streamID, cdciDescriptor);
        analyzer->editRate(track->m_editRate);
        return analyzer;
    };
    return tryCreateAnalyzerSettingEditRate(std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source)),
                                            create);
}

} // namespace Vantrel::Processors::Op1a

/*
 * Answers track and asset queries from edited copies where there are some, and from the decorated
 * source otherwise. Customising a track swaps in an output that holds the copies by track index,
 * and the asset description is put together from whichever output is current, so both tell the
 * same about the tracks.
 */
#include "Processors/Decorators/SourceProcessorMetadataModifier.h"

#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"

#include <map>

namespace Vantrel::Processors::Decorators {

class SourceProcessorMetadataModifier::Output final : public PushOutputDecorator {
public:
    using PushOutputDecorator::PushOutputDecorator;

    EssenceTrackInfo& customize(std::size_t trackIndex)
    {
        // Cloned once per index: a later call must return the same object, or edits made through
        // the earlier reference would be lost.
        if (!m_customizedTrackInfos.contains(trackIndex))
            m_customizedTrackInfos.emplace(trackIndex, originalPushOutput().trackInfo(trackIndex)->clone());
        return *m_customizedTrackInfos.at(trackIndex);
    }

    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override
    {
        const auto customized = m_customizedTrackInfos.find(trackIndex);
        if (customized != m_customizedTrackInfos.end())
            return customized->second;
        return originalPushOutput().trackInfo(trackIndex);
    }

private:
    std::map<std::size_t, EssenceTrackInfo_ptr> m_customizedTrackInfos;
};

SourceProcessorMetadataModifier::SourceProcessorMetadataModifier(const SourcePushProcessor_ptr& decorated)
    : ProcessorDecorator(decorated, L"_MetadataModifier")
{
}

SourceProcessorMetadataModifier::~SourceProcessorMetadataModifier() = default;

EssenceTrackInfo& SourceProcessorMetadataModifier::customizeOutputTrackInfo(std::size_t trackIndex)
{
    KIV_ENFORCE(trackIndex < pushOutput().trackCount(), IndexOutOfBounds, L"Invalid trackIndex.");
    // From here on pushOutput() returns another object; a reference taken from it before the first
    // customised track still reads the source's own descriptions.
    if (!m_pushOutput)
        m_pushOutput = std::make_unique<Output>(decoratedProcessor().objectName(), decoratedProcessor());
    return m_pushOutput->customize(trackIndex);
}

AssetInfo& SourceProcessorMetadataModifier::customizeOutputAssetInfo()
{
    if (!m_customizedAssetInfo)
        m_customizedAssetInfo = decoratedProcessor().outputAssetInfo()->clone();
    return *m_customizedAssetInfo;
}

PushOutput& SourceProcessorMetadataModifier::pushOutput()
{
    return m_pushOutput ? *m_pushOutput : decoratedProcessor().pushOutput();
}

AssetInfo_const_ptr SourceProcessorMetadataModifier::outputAssetInfo() const
{
    // An asset customised earlier is itself returned, not a copy of it, so its track list is
    // rebuilt in place.
    const AssetInfo_ptr asset =
        m_customizedAssetInfo ? m_customizedAssetInfo : decoratedProcessor().outputAssetInfo()->clone();
    const PushOutput& tracks = pushOutput();
    // Without this a second call on the customised asset would append again, listing two tracks as
    // four.
    asset->m_tracks.clear();
    // The asset leaves behind a pointer to const, so its tracks are not for changing either.
    for (std::size_t index = 0; index < tracks.trackCount(); ++index)
        asset->m_tracks.push_back(std::const_pointer_cast<EssenceTrackInfo>(tracks.trackInfo(index)));
    return asset;
}

} // namespace Vantrel::Processors::Decorators

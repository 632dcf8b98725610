#pragma once

#include "DataFormats/KXDataFormatMapping.h"
#include "platform/Codecs/Kestrix/Kestrix.h"

#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace Vantrel::Processors {

/// One transform that Kestrix offers: who performs it, and between which two formats.
struct KXTransformMapping {
    bool isValid() const { return !provider.isNull(); }

    ConstNIBPtr<codecs::IKXTransformProvider> provider;
    ConstNIBPtr<codecs::IKXNode> parameters; ///< Empty for the filter.
    ConstNIBPtr<codecs::IKXNode> source;
    ConstNIBPtr<codecs::IKXNode> target;
};

using KXTransformMappings = std::vector<KXTransformMapping>;

/// A transform, and one way to describe its uncompressed side as a track.
template <class TrackInfoType>
struct KXTransformCapability {
    KXTransformMapping m_mapping;
    std::shared_ptr<TrackInfoType> m_trackInfo;
};

/// Binds a transform anew for each driver.
class KXTransformDriverFactory final : public IKXTransformDriverFactory {
public:
    explicit KXTransformDriverFactory(KXTransformMapping mapping) : m_mapping(std::move(mapping)) {}

    NIBPtr<codecs::IKXTransformDriverSB> createTransformDriver(const codecs::IKXNode* threads) const override;

private:
    const KXTransformMapping m_mapping;
};

/// What the managers hand to a codec processor.
template <class TrackInfoType>
class KXDataFormatMapping final : public IKXDataFormatMapping<TrackInfoType> {
public:
    KXDataFormatMapping(KXTransformMapping mapping, std::shared_ptr<TrackInfoType> filledTarget)
        : m_driverFactory(std::move(mapping)), m_filledTarget(std::move(filledTarget))
    {
    }

    NIBPtr<codecs::IKXTransformDriverSB> createTransformDriver(const codecs::IKXNode* threads) const override
    {
        return m_driverFactory.createTransformDriver(threads);
    }

    std::shared_ptr<TrackInfoType> filledTargetTrackInfo() const override { return m_filledTarget; }

private:
    const KXTransformDriverFactory m_driverFactory;
    const std::shared_ptr<TrackInfoType> m_filledTarget;
};

template <class TrackInfoType>
std::unique_ptr<IKXDataFormatMapping<TrackInfoType>> makeDataFormatMapping(KXTransformMapping mapping,
                                                                           std::shared_ptr<TrackInfoType> filledTarget)
{
    return std::make_unique<KXDataFormatMapping<TrackInfoType>>(std::move(mapping), std::move(filledTarget));
}

/// The tracks of the capabilities, in their order.
template <class TrackInfoType>
std::list<std::shared_ptr<TrackInfoType>>
tracksOf(const std::vector<KXTransformCapability<TrackInfoType>>& capabilities)
{
    std::list<std::shared_ptr<TrackInfoType>> tracks;
    for (const auto& capability : capabilities)
        tracks.push_back(capability.m_trackInfo);
    return tracks;
}

} // namespace Vantrel::Processors

#include "Sample/SampleBasedOutputAsset.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/AssetInfo.h"

#include <string_view>

namespace Vantrel::Sample {

namespace {

AssetInfo_const_ptr describe(const unsigned char* data, std::size_t size)
{
    VANTREL_LOG_INFO(L"Creating SampleBasedOutputAsset for the MediaAssetDescription:");
    VANTREL_LOG_INFO(Kiv::Utilities::StringHelper::fromUTF8Lossy(
        std::string_view(reinterpret_cast<const char*>(data), data ? size : 0)));
    return AssetInfoHandler::loadMediaAssetDescription(data, size);
}

} // namespace

SampleBasedOutputAsset::SampleBasedOutputAsset(AssetInfo_const_ptr assetInfo) : m_assetInfo(std::move(assetInfo))
{
    VANTREL_LOG_INFO(L"Creating SampleBasedOutputAsset with the AssetInfo.");
}

SampleBasedOutputAsset::SampleBasedOutputAsset(const unsigned char* mediaAssetDescription, std::size_t size)
    : m_assetInfo(describe(mediaAssetDescription, size))
{
}

SampleBasedOutputAsset::SampleBasedOutputAsset(IMediaAssetDescriptionListener_ptr listener) : m_listener(listener)
{
    VANTREL_LOG_INFO(L"Creating SampleBasedOutputAsset with MediaAssetDescription listener.");
}

SampleBasedOutputAsset::~SampleBasedOutputAsset() = default;

void SampleBasedOutputAsset::setMADUpdatedListener(const IMediaAssetDescriptionListener_ptr& listener)
{
    const std::lock_guard lock(m_mutex);
    m_listener = listener;
}

IMediaAssetDescriptionListener_ptr SampleBasedOutputAsset::sinkConfigurationListener() const
{
    const std::lock_guard lock(m_mutex);
    return m_listener;
}

std::size_t SampleBasedOutputAsset::trackCount() const
{
    const AssetInfo_const_ptr description = assetInfo();
    return description ? description->m_tracks.size() : 0;
}

void SampleBasedOutputAsset::trackDescriptorRegXML(std::size_t trackIndex, const unsigned char*& data,
                                                   std::size_t& size) const
{
    const AssetInfo_const_ptr description = assetInfo();
    if (!description || trackIndex >= description->m_tracks.size())
        KIV_THROW(IndexOutOfBounds,
                  L"Out of bounds request of RegXML descriptor for track with index '" << trackIndex << L"'.");
    const DataIO::QVBufferHolder& regXML = description->m_tracks[trackIndex]->m_trackDescriptorRegXML;
    if (!regXML.empty()) {
        data = regXML.ptr();
        size = regXML.size();
    }
}

AssetInfo_const_ptr SampleBasedOutputAsset::assetInfo() const
{
    const std::lock_guard lock(m_mutex);
    return m_assetInfo;
}

void SampleBasedOutputAsset::setAssetInfo(AssetInfo_const_ptr assetInfo) const
{
    const std::lock_guard lock(m_mutex);
    m_assetInfo = std::move(assetInfo);
}

DataIO::ElementUnitSink_ptr SampleBasedOutputAsset::trackSink(std::size_t trackIndex) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_sinks.find(trackIndex);
    return found == m_sinks.end() ? nullptr : found->second;
}

std::size_t SampleBasedOutputAsset::trackSinkCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_sinks.size();
}

std::map<std::size_t, DataIO::ElementUnitSink_ptr> SampleBasedOutputAsset::trackSinks() const
{
    const std::lock_guard lock(m_mutex);
    return m_sinks;
}

void SampleBasedOutputAsset::setTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr trackSink)
{
    const AssetInfo_const_ptr description = assetInfo();
    if (description && trackIndex >= description->m_tracks.size())
        KIV_THROW(IndexOutOfBounds, L"Cannot map track index '"
                                        << trackIndex
                                        << L"' in SampleBasedPushOutputAsset as it is out of bounds. There is no track "
                                        << trackIndex << L" to give a sink: the target has "
                                        << description->m_tracks.size() << L" tracks, counted from 0.");
    if (trackSink.get() == nullptr)
        KIV_THROW(InvalidElement, L"Invalid null sink being added. Track "
                                      << trackIndex << L" was given no sink: give it one that takes its units.");
    const std::lock_guard lock(m_mutex);
    m_sinks[trackIndex] = std::move(trackSink);
}

void SampleBasedOutputAsset::closeSinks() const
{
    // Unlocked while the sinks run: a host's sink may call back.
    for (const auto& [index, sink] : trackSinks()) {
        if (!sink->closed())
            sink->close();
    }
}

} // namespace Vantrel::Sample

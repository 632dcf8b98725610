/*
 * Keeps an asset description together with one source slot for each of its tracks. The
 * constructors of the pull input all go through setAssetInfo, which refuses null and sizes the
 * slots, so sources can be set only after the description is in place. A description comes ready
 * made, from a document, or from an AAF file by way of a describer function that is installed for
 * the whole process.
 */
#include "Sample/SampleBasedInputAsset.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/AssetInfo.h"

#include <atomic>
#include <string_view>

namespace Vantrel::Sample {

namespace {
// Atomic, so installing a describer may overlap with a call to describe on another thread.
std::atomic<AAFFileDescriber> g_aafFileDescriber = nullptr;
}

void setAAFFileDescriber(AAFFileDescriber describer)
{
    g_aafFileDescriber = describer;
}

SampleBasedInputAsset::~SampleBasedInputAsset() = default;

void SampleBasedInputAsset::setAssetInfo(AssetInfo_ptr assetInfo)
{
    if (assetInfo.get() == nullptr)
        KIV_THROW(InvalidState, L"Cannot instantiate SampleBasedInputAsset with null AssetInfo.");
    m_assetInfo = std::move(assetInfo);
    // The count is read from the member because the parameter has been moved from. Added slots
    // hold null: going from 2 tracks to 4 keeps sources 0 and 1 and leaves 2 and 3 empty.
    m_sources.resize(m_assetInfo->m_tracks.size());
}

void SampleBasedInputAsset::setTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source)
{
    if (trackIndex >= m_sources.size())
        KIV_THROW(IndexOutOfBounds, L"Requested trackIndex doesn't match the number of tracks provided in the "
                                    L"AssetInfo. There is no track "
                                        << trackIndex << L": the input has " << m_sources.size()
                                        << L" tracks, counted from 0.");
    m_sources[trackIndex] = std::move(source);
}

DataIO::ElementUnitSource_ptr SampleBasedInputAsset::trackSource(std::size_t trackIndex) const
{
    if (trackIndex >= m_sources.size())
        KIV_THROW(IndexOutOfBounds, L"Requested trackIndex doesn't match the number of tracks provided in the "
                                    L"AssetInfo. There is no track "
                                        << trackIndex << L": the input has " << m_sources.size()
                                        << L" tracks, counted from 0.");
    return m_sources[trackIndex];
}

AssetInfo_ptr SampleBasedInputAsset::describe(const unsigned char* data, std::size_t size)
{
    // Null data is logged as empty text whatever size says, so the log never reads through a null
    // pointer.
    VANTREL_LOG_INFO(Kiv::Utilities::StringHelper::fromUTF8Lossy(
        std::string_view(reinterpret_cast<const char*>(data), data ? size : 0)));
    return AssetInfoHandler::loadMediaAssetDescription(data, size);
}

AssetInfo_ptr SampleBasedInputAsset::describe(IUnknown* aafFile)
{
    // Loaded once, so the pointer tested is the one called even if another is installed in
    // between.
    const AAFFileDescriber describer = g_aafFileDescriber;
    if (describer == nullptr)
        KIV_THROW(NotImplemented, L"No reader of AAF files is installed.");
    return describer(aafFile);
}

SampleBasedPullInputAsset::SampleBasedPullInputAsset(AssetInfo_ptr assetInfo)
{
    setAssetInfo(std::move(assetInfo));
}

SampleBasedPullInputAsset::SampleBasedPullInputAsset(const unsigned char* mediaAssetDescription, std::size_t size)
{
    VANTREL_LOG_INFO(L"Creating SampleBasedPullInputAsset for the MediaAssetDescription:");
    setAssetInfo(describe(mediaAssetDescription, size));
}

SampleBasedPullInputAsset::SampleBasedPullInputAsset(IUnknown* aafFile)
{
    VANTREL_LOG_INFO(L"Creating IAAFFile based SampleBasedPullInputAsset.");
    setAssetInfo(describe(aafFile));
}

} // namespace Vantrel::Sample

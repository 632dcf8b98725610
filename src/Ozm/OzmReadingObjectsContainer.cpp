/*
 * Opens the files and plug-in streams of a clip on first request and keeps them for as long as the
 * container lives. Byte sources are shared by path and stream infos by package. The pre-charge
 * computation is given this container, so the stream info that it opens is the same one that later
 * callers receive.
 */
#include "Ozm/OzmReadingObjectsContainer.h"

#include "DataIO/Bytes/FileDataSinkSource.h"
#include "DataIO/Bytes/PerfLoggerProxyDataSource.h"
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSinkSource.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/EssenceTrackInfo.h"
#include "Ozm/COzmReadFileAccess.h"
#include "Ozm/OzmUtilities.h"
#include "Utilities/UzoUtils.h"
#include "platform/Components/JovixHost.h"

#include <Vantrel/PerformanceLogger.h>

#include <map>

namespace Vantrel::Ozm {

using MXF::SDK::DataIO::RandomAccessDataSource_ptr;
using MXF::SDK::Types::UMID32;
using MXF::SDK::Types::UUID;

namespace {

// Pages of 1 << 20 bytes, sixteen of them, make 16 MiB of cache for each source.
constexpr std::uint64_t cachePageSize = 1 << 20;
constexpr std::uint64_t cacheAlignment = 512;
constexpr std::uint64_t cachePageCount = 16;

} // namespace

class OzmReadingObjectsContainer::Impl {
public:
    // The path is compared as text, so two spellings of one file get two sources.
    std::map<std::wstring, RandomAccessDataSource_ptr> m_fileSources;
    // The package alone is the key: once its stream info exists, later calls get it whatever path
    // or container GUID they pass.
    std::map<UMID32, UzoPtr<IVoskStreamInfo>> m_streamInfos;
};

OzmReadingObjectsContainer::OzmReadingObjectsContainer() : m_impl(std::make_unique<Impl>()) {}

OzmReadingObjectsContainer::~OzmReadingObjectsContainer() = default;

RandomAccessDataSource_ptr OzmReadingObjectsContainer::streamSource(const std::wstring& path)
{
    if (const auto known = m_impl->m_fileSources.find(path); known != m_impl->m_fileSources.end())
        return known->second;

    VANTREL_LOG_DEBUG(L"Opening Ozm media file \"" << path << L"\"");
    RandomAccessDataSource_ptr source =
        std::make_shared<DataIO::FileDataSinkSource>(path, Kiv::DataIO::FileIO::OpenForRead);
    // The logger sits beneath the cache, so it sees the reads that reach the file and not those
    // that the cache answers.
    if (Utilities::PerformanceLogger::getInstance().isActive())
        source = std::make_shared<DataIO::PerfLoggerProxyDataSource>(source, L"OzmSourceProcessor", path);
    source = std::make_shared<DataIO::RandomAccessBufferedProxyDataSinkSource>(source, nullptr, cachePageSize,
                                                                               cacheAlignment, cachePageCount);
    // Entered only when the whole chain stands; a failed open leaves no entry, and the next call
    // tries again.
    m_impl->m_fileSources.emplace(path, source);
    return source;
}

UzoPtr<IVoskStreamInfo> OzmReadingObjectsContainer::streamInfo(const std::wstring& path, const UUID& mediaContainerGUID,
                                                               const UMID32& packageUMID)
{
    if (const auto known = m_impl->m_streamInfos.find(packageUMID); known != m_impl->m_streamInfos.end())
        return known->second;

    // The plug-in keeps the file access, and so the file, open for as long as it holds the stream info.
    const UzoPtr<COzmReadFileAccess> fileAccess = Jovix::Uzo::makeComponent<COzmReadFileAccess>();
    // False covers cases such as an empty path; a file that cannot be opened throws from within
    // `Open`.
    if (!fileAccess->Open(path))
        KIV_THROW(IOError, L"OzmReadFileAccess could not open file '" << path << L"' for processing.");

    UzoPtr<IVoskStreamInfo> info = CJovixHost::CreateStreamInstance(
        Utilities::toUzoUid(mediaContainerGUID), OzmUtilities::UMID32ToAAFMobId(packageUMID), fileAccess.inArg());
    if (!info)
        KIV_THROW(IOError, L"Could not get stream for a media file '" << path << L"' with MediaContainerGUID = { "
                                                                      << mediaContainerGUID.toString() << L" }.");
    // Once for each stream info, before anyone asks it for access modes; what it returns is of no use here.
    info->Prepare();
    // Entered after `Prepare`, so that a stream info found in the map has been through it already.
    m_impl->m_streamInfos.emplace(packageUMID, info);
    return info;
}

// `track` is dereferenced without a check and must not be null.
IFormatInput::Seconds OzmReadingObjectsContainer::trackFramePreCharge(const Seconds& inPoint, const Seconds& duration,
                                                                      const EssenceTrackInfo_ptr& track,
                                                                      const UUID& mediaContainerGUID,
                                                                      std::uint32_t indexInPackage)
{
    return OzmUtilities::computeTrackFramePreCharge(*this, inPoint, duration, *track, mediaContainerGUID,
                                                    indexInPackage);
}

} // namespace Vantrel::Ozm

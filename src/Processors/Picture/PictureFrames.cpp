/*
 * Supplies the picture transforms with frame memory, checked frame sizes and output descriptions
 * that follow a refresh. Failed allocations come back as empty slices, while unusable formats and
 * tracks of another kind throw. On a refresh the listener checks the track, derives the new output
 * from it and hands that to the base listener.
 */
#include "Processors/Picture/PictureFrames.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "Processors/Picture/LintuRasterConverter.h"
#include "Processors/ProxyElementUnitSink.h"
#include "platform/MXF/Types/Exceptions.h"

namespace Vantrel::Processors {

DataIO::Slice allocateFrame(std::uint64_t size)
{
    MXF::SDK::DataIO::BlockHolder block;
    // Failure may arrive as any of three unrelated-looking exception types; all are turned into
    // the one empty slice that callers test for.
    try {
        block = DataIO::QVMemoryBlockFactory::instance().create(size, 16);
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const Exceptions::BadAlloc&) {
        return {};
    } catch (const MXF::SDK::Exceptions::BadAlloc&) {
        return {};
    }
    // Callers rely on the exact size, so a block of another size is refused just like a null one.
    if (!block || block->size() != size)
        return {};
    return DataIO::Slice(std::move(block));
}

std::uint32_t rasterFrameSize(const PictureTrackInfo_const_ptr& track, const wchar_t* processorName,
                              const wchar_t* side)
{
    const std::uint32_t size = LintuRasterConverter::bufferSize(track);
    if (size == 0)
        KIV_THROW(InvalidFormat, processorName << L" failed to compute output buffer size for given " << side
                                               << L" picture format "
                                               << PictureTrackInfoHandler::formatDescription(*track, L", ") << L".");
    return size;
}

PictureTrackInfo_const_ptr expectPicture(const EssenceTrackInfo_const_ptr& track, const wchar_t* processorName)
{
    PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(track);
    KIV_ENFORCE(picture != nullptr, InvalidValue, processorName << L" can only be refreshed with picture track info.");
    return picture;
}

void DerivingRefreshListener::notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr trackInfo)
{
    // The check and the derivation run before the base call, so if either throws, the base
    // listener is not told of the refresh.
    SingleTrackRefreshListener::notifyRefresh(trackIndex, m_derive(expectPicture(trackInfo, m_processorName)));
}

// The relabelling is applied once here for the initial output and kept in the listener for later
// ones. Members are built in declaration order, which matters: the listener and the sink refer to
// the output, and the input refers to the listener.
RelabellingPassage::RelabellingPassage(const std::wstring& name, const PictureTrackInfo_const_ptr& source,
                                       const wchar_t* processorName, const DerivingRefreshListener::Derive& relabel)
    : m_pushOutput(name + L"_pushOutput", relabel(source)), m_refreshListener(m_pushOutput, processorName, relabel),
      m_pushInput(name + L"_pushInput", source, std::make_shared<DataIO::ProxyElementUnitSink>(m_pushOutput),
                  &m_refreshListener)
{
}

} // namespace Vantrel::Processors

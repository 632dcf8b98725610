#include "Processors/Picture/PictureFrames.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"

namespace Vantrel::Processors {

DataIO::Slice allocateFrame(std::uint64_t size)
{
    MXF::SDK::DataIO::BlockHolder block;
    try {
        block = DataIO::QVMemoryBlockFactory::instance().create(size, 16);
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const Exceptions::BadAlloc&) {
        return {};
    }
    if (!block || block->size() != size)
        return {};
    return DataIO::Slice(std::move(block));
}

PictureTrackInfo_const_ptr expectPicture(const EssenceTrackInfo_const_ptr& track, const wchar_t* processorName)
{
    PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(track);
    KIV_ENFORCE(picture != nullptr, InvalidValue, processorName << L" can only be refreshed with picture track info.");
    return picture;
}

} // namespace Vantrel::Processors

#pragma once

#include "platform/MXF/DataIO/Slice.h"

#include <cstdint>
#include <memory>

namespace Vantrel::Ozm {

/// Reads the units of a plug-in clip's tracks, one slice of its own block a call. `track` is the caller's key of the
/// track; readers that serve one stream ignore it. Ask `isReadingFinished` before every `readNextSlice`.
/// For one thread at a time.
class IMediaFileSliceReader {
public:
    virtual ~IMediaFileSliceReader() = default;

    virtual MXF::SDK::DataIO::Slice readNextSlice(std::uint64_t track) = 0;
    virtual bool isReadingFinished(std::uint64_t track) = 0;
};

using IMediaFileSliceReader_ptr = std::shared_ptr<IMediaFileSliceReader>;

} // namespace Vantrel::Ozm

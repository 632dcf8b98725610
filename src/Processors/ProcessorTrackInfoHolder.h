#pragma once

#include "Model/Forward.h"

#include <Vantrel/VantrelObject.h>

#include <cstddef>

namespace Vantrel::Processors {

/// The tracks of an input or an output, counted from 0. A description is replaced as a whole, never changed.
class ProcessorTrackInfoHolder : public virtual VantrelObject {
public:
    virtual std::size_t trackCount() const = 0;
    virtual EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const = 0;
};

} // namespace Vantrel::Processors

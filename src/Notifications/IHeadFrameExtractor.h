#pragma once

#include "Core/Event.h"
#include "Kiv/DataIO/BufferHolder.h"

namespace Vantrel::Processors {

class IHeadFrameExtractor {
public:
    /// Carries the JPEG file of the head frame.
    virtual Core::Event<Kiv::DataIO::BufferHolder>& headFrameExtractedEvent() = 0;

protected:
    ~IHeadFrameExtractor() = default;
};

} // namespace Vantrel::Processors

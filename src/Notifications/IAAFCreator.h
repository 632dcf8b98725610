#pragma once

#include "Core/Event.h"
#include "Kiv/DataIO/BufferHolder.h"

namespace Vantrel::AAF {

/// An object that produces an AAF. Its events carry the whole file.
class IAAFCreator {
public:
    /// The AAF as it stands. Called on a scheduler's thread, also while the creator is at work.
    virtual Kiv::DataIO::BufferHolder serializeAAF() const = 0;

    virtual Core::Event<Kiv::DataIO::BufferHolder>& initializedEvent() = 0;
    virtual Core::Event<Kiv::DataIO::BufferHolder>& aafWrittenEvent() = 0;

protected:
    ~IAAFCreator() = default;
};

} // namespace Vantrel::AAF

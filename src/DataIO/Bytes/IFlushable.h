#pragma once

namespace Vantrel::DataIO {

/// A second base of byte sinks that hold bytes back; it is found by `dynamic_cast`.
class IFlushable {
public:
    /// Passes on what is held back and flushes the sink behind, down to the device. Throws if any of that fails.
    virtual void flush() = 0;

protected:
    ~IFlushable() = default;
};

/// Does nothing for a sink that is not flushable, or null.
template <class Sink>
void flushIfFlushable(Sink* sink)
{
    if (auto* flushable = dynamic_cast<IFlushable*>(sink))
        flushable->flush();
}

} // namespace Vantrel::DataIO

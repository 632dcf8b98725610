#pragma once

#include "DataIO/ElementUnitSink.h"
#include "Processors/ProcessorOutput.h"

#include <utility>

namespace Vantrel::DataIO {

/// Stands for whichever sink an output has for its first track at the moment of each call. While it has none, units
/// are dropped and the proxy counts as closed. The output must outlive it.
class ProxyElementUnitSink final : public ElementUnitSink {
public:
    explicit ProxyElementUnitSink(Processors::PushOutput& output) : m_output(output) {}

    void write(ElementUnit&& elementUnit) override
    {
        if (const ElementUnitSink_ptr sink = currentSink())
            sink->write(std::move(elementUnit));
    }

    void close() override
    {
        if (const ElementUnitSink_ptr sink = currentSink())
            sink->close();
    }

    bool closed() const override
    {
        const ElementUnitSink_ptr sink = currentSink();
        return !sink || sink->closed();
    }

    std::optional<std::uint64_t> cutAfter() const override
    {
        const ElementUnitSink_ptr sink = currentSink();
        return sink ? sink->cutAfter() : std::nullopt;
    }

private:
    ElementUnitSink_ptr currentSink() const { return m_output.outputTrackSink(0); }

    Processors::PushOutput& m_output;
};

} // namespace Vantrel::DataIO

#pragma once

#include "Processors/Processor.h"

namespace Vantrel::Processors {

/// A transform with a thread of its own, such as a codec: it pulls from queues and pushes its results.
class PullPushProcessor : public ActiveProcessor {
public:
    using ActiveProcessor::ActiveProcessor;
    using ActiveProcessor::input;
    using ActiveProcessor::output;

    virtual PullInput& pullInput() = 0;
    const PullInput& pullInput() const { return unconst(this).pullInput(); }
    virtual PushOutput& pushOutput() = 0;
    const PushOutput& pushOutput() const { return unconst(this).pushOutput(); }

    ProcessorInput* input() final { return &pullInput(); }
    ProcessorOutput* output() final { return &pushOutput(); }
};

} // namespace Vantrel::Processors

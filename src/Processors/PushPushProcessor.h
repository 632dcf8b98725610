#pragma once

#include "Processors/Processor.h"

namespace Vantrel::Processors {

/// A light transform, such as a fixer: it pushes its results from within the write that brings its input.
class PushPushProcessor : public PassiveProcessor {
public:
    using PassiveProcessor::input;
    using PassiveProcessor::output;
    using PassiveProcessor::PassiveProcessor;

    virtual PushInput& pushInput() = 0;
    const PushInput& pushInput() const { return unconst(this).pushInput(); }
    virtual PushOutput& pushOutput() = 0;
    const PushOutput& pushOutput() const { return unconst(this).pushOutput(); }

    ProcessorInput* input() final { return &pushInput(); }
    ProcessorOutput* output() final { return &pushOutput(); }
};

} // namespace Vantrel::Processors

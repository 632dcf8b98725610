#pragma once

#include "DataFormats/KXDataFormatMapping.h"
#include "tests/platform/Codecs/Harness.h"

#include <stdexcept>

namespace Vantrel::Processors {

/// What a new driver of the mapping makes of the units. Throws if there is no mapping or the driver fails.
template <class Mapping_ptr>
CodecHarness::Units transform(const Mapping_ptr& mapping, const CodecHarness::Units& input)
{
    if (!mapping)
        throw std::runtime_error("There is no mapping");
    const NIBPtr<codecs::IKXTransformDriverSB> driver = mapping->createTransformDriver(nullptr);
    driver->InitWithBufferProvider(CodecHarness::bufferProvider());
    const CodecHarness::Outcome outcome = CodecHarness::run(*driver, input);
    if (!outcome.error.empty())
        throw std::runtime_error(outcome.error);
    return outcome.units;
}

} // namespace Vantrel::Processors

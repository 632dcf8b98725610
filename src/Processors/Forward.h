#pragma once

#include "Model/Forward.h"

#include <memory>
#include <set>

// The processor framework by name only, for headers that just pass its objects on.

namespace Vantrel {
class MediaSessionInternal;
}

namespace Vantrel::DataIO {

class ElementUnit;
class ElementUnitSink;
class ElementUnitSource;

using ElementUnitSink_ptr = std::shared_ptr<ElementUnitSink>;
using ElementUnitSource_ptr = std::shared_ptr<ElementUnitSource>;

} // namespace Vantrel::DataIO

namespace Vantrel::Processors {

class ActiveProcessor;
class PassiveProcessor;
class PreloadControl;
class Processor;
class ProcessorControl;
class ProcessorInput;
class ProcessorOutput;
class PullInput;
class PullPushProcessor;
class PullTargetProcessor;
class PushInput;
class PushOutput;
class PushPushProcessor;
class SourcePushProcessor;

using Processor_ptr = std::shared_ptr<Processor>;
using PullTargetProcessor_ptr = std::shared_ptr<PullTargetProcessor>;
using SourcePushProcessor_ptr = std::shared_ptr<SourcePushProcessor>;

/// The controls on whose threads a passive processor does its work.
using UpstreamControls = std::set<ProcessorControl*>;

} // namespace Vantrel::Processors

#pragma once

#include <Vantrel/Export.h>
#include <Vantrel/Logger.h>

class IUzoUnknown;

// A host does its work between `initialize` and `uninitialize`, and may repeat the pair. It calls them from one
// thread, while no job runs.

namespace Vantrel {

/// Starts the library; its log reaches only the appenders that are attached afterwards.
/// `hostObject` is the host's component framework, which answers `IUzoComponentFactory`; with null the library runs
/// one of its own. If this throws, `uninitialize` undoes the steps that were done.
VANTREL_API void initialize(IUzoUnknown* hostObject = nullptr);

/// The same, with an appender that receives the log from the first line of start-up.
VANTREL_API void initializeWithLogger(const log4cplus::SharedAppenderPtr& appender, IUzoUnknown* hostObject = nullptr);

/// Throws `OperationNotAllowed` for a null name, or if the library is not initialised.
VANTREL_API void setInstanceName(const wchar_t* instanceName);

/// Stops the library and closes its appenders. Does nothing if it is not initialised.
VANTREL_API void uninitialize();

} // namespace Vantrel

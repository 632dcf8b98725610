#pragma once

#include "platform/Log/Log4cplus.h"

namespace Vantrel::Utilities {

/// The library's log4cplus logger once log4cplus is there, or null. Any thread.
LogModule::NamedLogger* libraryLog() noexcept;

/// Plugs a null appender into the library's logger, which drops what start-up logged, where log4cplus is there to
/// take it; without log4cplus the library has kept nothing.
void discardStartUpLog();

} // namespace Vantrel::Utilities

#pragma once

#include "platform/Log/Log4cplus.h"

#include <string>

namespace Vantrel::Utilities {

/// The module that calls log4cplus (`LogModule::open`), for `purpose` as a message names it, such as "the performance
/// logs". Throws `OSError` where the system refuses a thread of the pool that log4cplus would start, and `IOError`
/// where the module cannot be opened.
const LogModule::Operations& openLog4cplus(const std::wstring& purpose);

/// The same where log4cplus is in the process already (`LogModule::openedWhereLoaded`), or null.
const LogModule::Operations* openLog4cplusWhereLoaded(const std::wstring& purpose);

} // namespace Vantrel::Utilities

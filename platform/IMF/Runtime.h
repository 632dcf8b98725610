#pragma once

#include <string>

namespace IMF::SDK {

/// The layer's hold on the XML parser. A repeated call of either does nothing. Call them on one thread, while no
/// other starts or stops the parser.
void initialize();
void uninitialize();

/// The log4cplus logger to which this layer writes.
std::wstring loggerName();

} // namespace IMF::SDK

#pragma once

#include <string>

namespace IMF::SDK {

/// The layer's hold on the XML parser, which keeps it running from the first document that the layer reads. A
/// repeated call of either does nothing. Call them on one thread.
void initialize();
void uninitialize();

/// The log4cplus logger to which this layer writes.
std::wstring loggerName();

} // namespace IMF::SDK

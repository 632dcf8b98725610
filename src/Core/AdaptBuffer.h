#pragma once

#include "Kiv/DataIO/BufferHolder.h"

#include <Vantrel/QVBufferHolder.h>

namespace Vantrel::Core {

/// A public holder of the same bytes; nothing is copied.
DataIO::QVBufferHolder adapt_buffer(const Kiv::DataIO::BufferHolder& buffer);

} // namespace Vantrel::Core

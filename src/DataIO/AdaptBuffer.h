#pragma once

#include "Kiv/DataIO/BufferHolder.h"

#include <Vantrel/QVBufferHolder.h>

namespace Vantrel::DataIO {

/// A public holder of the same bytes; nothing is copied.
QVBufferHolder adapt_buffer(Kiv::DataIO::BufferHolder buffer);

} // namespace Vantrel::DataIO

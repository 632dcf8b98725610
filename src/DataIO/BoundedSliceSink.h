#pragma once

#include "platform/MXF/DataIO/SliceSink.h"

namespace Vantrel::DataIO {

/// A slice sink for which the bounds of each slice have a meaning, such as those of an edit unit.
class BoundedSliceSink : public MXF::SDK::DataIO::SliceSink {};

using BoundedSliceSink_ptr = MXF::SDK::Templates::SharedPtr<BoundedSliceSink>;

} // namespace Vantrel::DataIO

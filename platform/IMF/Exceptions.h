#pragma once

#include "platform/MXF/Types/WideTextException.h"

namespace IMF::SDK::Exceptions {

/// The root of the IMF layer's failures.
MXF_DECLARE_EXCEPTION(IMFSDKException, MXF::SDK::Templates::WideTextException);
/// A document of the package could not be written out.
MXF_DECLARE_EXCEPTION(IOError, IMFSDKException);

} // namespace IMF::SDK::Exceptions

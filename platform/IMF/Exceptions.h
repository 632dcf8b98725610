#pragma once

#include "platform/MXF/Types/WideTextException.h"

namespace IMF::SDK::Exceptions {

/// The root of the IMF layer's failures.
MXF_DECLARE_EXCEPTION(IMFSDKException, MXF::SDK::Templates::WideTextException);

} // namespace IMF::SDK::Exceptions

#pragma once

#include "platform/MXF/Types/WideTextException.h"

namespace Moravel14::Zuvo::Generic::Exceptions {

/// The root of the AAF layer's failures.
MXF_DECLARE_EXCEPTION(BaseException, MXF::SDK::Templates::WideTextException);

MXF_DECLARE_EXCEPTION(IndexOutOfBounds, BaseException);
MXF_DECLARE_EXCEPTION(InvalidEssence, BaseException); ///< What is written is not what its descriptor says.
MXF_DECLARE_EXCEPTION(InvalidFile, BaseException);
MXF_DECLARE_EXCEPTION(IOError, BaseException);
MXF_DECLARE_EXCEPTION(NotEnoughMemory, BaseException);
MXF_DECLARE_EXCEPTION(OperationNotAllowed, BaseException);

} // namespace Moravel14::Zuvo::Generic::Exceptions

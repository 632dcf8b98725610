#pragma once

#include "platform/MXF/Types/WideTextException.h"

namespace MXF::SDK::Exceptions {

/// The root of the MXF layer's failures. Thrown as `throw InvalidFormat(L"text")` or by `MXF_ENFORCE`.
MXF_DECLARE_EXCEPTION(BaseException, Templates::WideTextException);

MXF_DECLARE_EXCEPTION(BadAlloc, BaseException);
MXF_DECLARE_EXCEPTION(EditRateMismatch, BaseException); ///< The essence does not run at the rate it is said to.
MXF_DECLARE_EXCEPTION(IndexOutOfBounds, BaseException);
MXF_DECLARE_EXCEPTION(InvalidFormat, BaseException);
/// A strong reference of header metadata that names no set, a set of another class, a set that another one holds, or
/// a set that owns its owner.
MXF_DECLARE_EXCEPTION(BrokenReference, InvalidFormat);
MXF_DECLARE_EXCEPTION(InvalidLength, BaseException); ///< A length that cannot be right.
MXF_DECLARE_EXCEPTION(InvalidValue, BaseException);
MXF_DECLARE_EXCEPTION(IOError, BaseException);
MXF_DECLARE_EXCEPTION(KeyNotFound, BaseException);   ///< No key stands where one is due.
MXF_DECLARE_EXCEPTION(NotEnoughData, BaseException); ///< The stream ends, or has not yet grown far enough.
MXF_DECLARE_EXCEPTION(NotFound, BaseException);
MXF_DECLARE_EXCEPTION(NotSupported, BaseException); ///< Valid, but beyond what this layer handles.
MXF_DECLARE_EXCEPTION(OperationNotAllowed, BaseException);

} // namespace MXF::SDK::Exceptions

#pragma once

#include <memory>

// For values held as an owned pointer (unique or shared) whose null means absent.

namespace Kiv::Basic {

/// Makes `target` own a copy of what `source` points to, or nothing when it is null.
template <class Pointer>
void copyPointerValue(Pointer& target, const Pointer& source)
{
    target.reset(source ? new typename Pointer::element_type(*source) : nullptr);
}

/// Assigns to the object that `target` points to, making one if there is none.
template <class Value, class Pointer>
void setPointerValue(const Value& value, Pointer& target)
{
    if (target)
        *target = value;
    else
        target.reset(new typename Pointer::element_type(value));
}

} // namespace Kiv::Basic

#pragma once

#include <memory>

namespace MXF::SDK::Templates {

/// Names the one counting policy there is: atomic.
struct LockedCounter;

/// The MXF layer's shared ownership is the standard library's.
template <class T, class Counter = LockedCounter>
using SharedPtr = std::shared_ptr<T>;

/// A pointer that does not own `object`, which must outlive every copy.
template <class T>
SharedPtr<T> borrowed(T& object)
{
    return SharedPtr<T>(SharedPtr<void>(), &object);
}

} // namespace MXF::SDK::Templates

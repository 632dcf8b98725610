#pragma once

#include <cstddef>
#include <functional>

namespace Kiv::Utilities::SmartPtrUtils {

/// Hashes any smart pointer by the address it holds.
struct Hash {
    template <class Pointer>
    std::size_t operator()(const Pointer& pointer) const noexcept
    {
        return std::hash<const void*>()(pointer.get());
    }
};

} // namespace Kiv::Utilities::SmartPtrUtils

#pragma once

#include <Vantrel/Export.h>

#include <cstddef>

namespace Vantrel::DataIO {

/// A run of bytes that the host or the library provides.
class VANTREL_API IQVBuffer {
public:
    virtual ~IQVBuffer() = default;

    /// Called by the last holder when it lets go, possibly on another thread: the buffer gives up its bytes.
    virtual void release() = 0;

    virtual unsigned char* ptr() = 0;
    virtual const unsigned char* ptr() const = 0;
    virtual std::size_t size() const = 0;
};

} // namespace Vantrel::DataIO

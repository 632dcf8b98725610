#pragma once

#include "platform/Codecs/Kestrix/Node.h"

#include <cstddef>

// The caller implements these. Drivers call them on their own threads; what they throw fails the driver.
namespace codecs {

inline constexpr _uzoUID IID_IKXBuffer = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B10");
inline constexpr _uzoUID IID_IKXMemoryBuffer = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B11");
inline constexpr _uzoUID IID_IKXBufferProvider = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4B12");

class IKXBuffer : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IKXBuffer;

    virtual const void* ConstPtr() const = 0;
    virtual std::size_t GetBytesUsed() const = 0;
};

/// A buffer that a driver fills: it allocates once, writes, and cuts the buffer to what it wrote.
class IKXMemoryBuffer : public IKXBuffer {
public:
    static constexpr _uzoUID iid = IID_IKXMemoryBuffer;
    using Extends = IKXBuffer;

    /// The address must be a multiple of 2 to the power of `alignmentBits`.
    virtual UzoResult Allocate(std::size_t size, std::uint8_t alignmentBits) = 0;
    virtual void* MutablePtr() = 0;
    virtual UzoResult SetBytesUsed(std::size_t size) = 0;
};

class IKXBufferProvider : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IKXBufferProvider;

    /// Gives a new, empty buffer. Several threads call it at once.
    virtual UzoResult QueryBuffer(NIBPtr<IKXMemoryBuffer>& buffer) = 0;
};

} // namespace codecs

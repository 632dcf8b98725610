#pragma once

#include "platform/MXF/DataIO/Slice.h"

#include <cstdint>
#include <span>

namespace MXF::SDK::Essence::Converters {

/// Splits 8-channel AES3 elements (ST 331) into little-endian PCM, a channel at a time.
class S331MDemux {
public:
    virtual ~S331MDemux() = default;

    /// Delivers all eight channels, not only those that the element marks as valid.
    void ignoreValidChannelFlag(bool ignore) { m_ignoreValidFlags = ignore; }

    /// 24, the default, or 16.
    void forceBitsPerSample(unsigned bits);

    /// Lets 16-bit output drop lower bits that are in use; otherwise they throw `InvalidFormat`.
    void downQuantize(bool allow) { m_downQuantize = allow; }

    /// Calls `handleSamples` for the channels of one element, in their order. Throws `InvalidLength` if the element
    /// is shorter than its header says.
    void handleData(std::span<const std::uint8_t> element);

protected:
    /// Channels count from 0. The slice is fresh pooled memory and the receiver's to keep.
    virtual void handleSamples(std::uint8_t channel, DataIO::Slice samples) = 0;

private:
    unsigned m_bitsPerSample = 24;
    bool m_ignoreValidFlags = false;
    bool m_downQuantize = false;
};

} // namespace MXF::SDK::Essence::Converters

#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Pellion/Channel.h"
#include "platform/Components/Component.h"

#include <array>

namespace Pellion {

/// The side of a buffer descriptor that a channel sees.
class BufferDescriptor : public Jovix::Uzo::Implements<IBufferDescriptor> {
public:
    QPResult AttachBuffer(const void* data, std::size_t size) override;
    void ClearBuffer() override { m_buffer = {}; }
    QPResult AttachChannelBuffer(const void* data, std::size_t size, std::uint32_t channelIdentifier) override;
    QPResult DetachChannelBuffer(std::uint32_t channelIdentifier) override;
    QPResult SetFrameInfo(std::span<std::uint8_t> frameList) override;
    QPResult Reset() override;
    QPResult GetParameter(Key key, std::uint32_t& value) const override;
    QPResult SetParameter(Key key, std::uint32_t value) override;

    codecs::MutableBytes buffer() const { return m_buffer; }
    codecs::MutableBytes channelBuffer(unsigned channel) const { return m_channels[channel]; }
    /// 0 where the caller has not said.
    std::uint32_t rowBytes() const { return m_rowBytes; }
    std::size_t totalSize() const { return m_totalSize; }

    /// Starts the report of a call.
    void report(std::size_t totalSize = 0, BufferStatus status = kStatus_Empty);
    /// Reports one more picture, which lies right behind the others, and lists it if there is a list.
    void reportPicture(std::size_t size);

private:
    codecs::MutableBytes m_buffer;
    std::array<codecs::MutableBytes, 2> m_channels;
    codecs::MutableBytes m_frameList;
    std::uint32_t m_rowBytes = 0;
    std::uint32_t m_totalSize = 0;
    std::uint32_t m_pictureCount = 0;
    BufferStatus m_status = kStatus_Empty;
};

} // namespace Pellion

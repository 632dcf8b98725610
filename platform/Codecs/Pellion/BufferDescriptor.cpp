#include "platform/Codecs/Pellion/BufferDescriptor.h"

#include "platform/Codecs/Pellion/Components.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Pellion {
namespace {

using codecs::MutableBytes;

/// A frame list is a run of these, ended by zeros or by its memory.
struct FrameEntry {
    struct Tag {
        std::uint32_t tag;
        std::uint32_t value;
    };
    std::array<Tag, 2> tags;
};

QPResult attach(MutableBytes& place, const void* data, std::size_t size)
{
    if ((!data && size != 0) || size > std::numeric_limits<std::uint32_t>::max())
        return QPError_Invalid_Argument;
    place = {static_cast<std::uint8_t*>(const_cast<void*>(data)), size};
    return QPError_None;
}

class SampleDescription : public Jovix::Uzo::Implements<ISampleDescription> {
public:
    QPResult SetData(std::span<const std::uint8_t> frameList) override
    {
        m_rest = frameList;
        m_nextTag = m_entry.tags.size();
        return QPError_None;
    }

    void Reset() override { SetData({}); }

    QPResult NextEntry() override
    {
        if (m_rest.size() < sizeof m_entry)
            return QPError_End_Of_Iteration;
        std::memcpy(&m_entry, m_rest.data(), sizeof m_entry);
        if (m_entry.tags[0].tag == 0)
            return QPError_End_Of_Iteration;
        m_rest = m_rest.subspan(sizeof m_entry);
        m_nextTag = 0;
        return QPError_None;
    }

    QPResult NextTag(std::uint32_t& tag, std::uint32_t& value) override
    {
        if (m_nextTag == m_entry.tags.size())
            return QPError_End_Of_Entry;
        tag = m_entry.tags[m_nextTag].tag;
        value = m_entry.tags[m_nextTag++].value;
        return QPError_None;
    }

private:
    std::span<const std::uint8_t> m_rest;
    FrameEntry m_entry{};
    std::size_t m_nextTag = m_entry.tags.size();
};

} // namespace

QPResult BufferDescriptor::AttachBuffer(const void* data, std::size_t size)
{
    return attach(m_buffer, data, size);
}

QPResult BufferDescriptor::AttachChannelBuffer(const void* data, std::size_t size, std::uint32_t channelIdentifier)
{
    if (channelIdentifier != kFirstChannel && channelIdentifier != kSecondChannel)
        return QPError_Invalid_Argument;
    return attach(m_channels[channelIdentifier == kFirstChannel ? 0 : 1], data, size);
}

QPResult BufferDescriptor::DetachChannelBuffer(std::uint32_t channelIdentifier)
{
    return AttachChannelBuffer(nullptr, 0, channelIdentifier);
}

QPResult BufferDescriptor::SetFrameInfo(std::span<std::uint8_t> frameList)
{
    m_frameList = frameList;
    return QPError_None;
}

QPResult BufferDescriptor::Reset()
{
    m_buffer = m_frameList = {};
    m_channels = {};
    return QPError_None;
}

QPResult BufferDescriptor::GetParameter(Key key, std::uint32_t& value) const
{
    switch (key) {
    case kRowBytes: value = m_rowBytes; break;
    case kInterFieldGapBytes: value = 0; break;
    case kTotalSize: value = m_totalSize; break;
    case kNumFrameInfo: value = m_pictureCount; break;
    case kBufferStatus: value = m_status; break;
    default: return QPError_Not_Found;
    }
    return QPError_None;
}

QPResult BufferDescriptor::SetParameter(Key key, std::uint32_t value)
{
    if (key == kRowBytes)
        m_rowBytes = value;
    return key == kRowBytes || (key == kInterFieldGapBytes && value == 0) ? QPError_None : QPError_Invalid_Argument;
}

void BufferDescriptor::report(std::size_t totalSize, BufferStatus status)
{
    m_totalSize = static_cast<std::uint32_t>(totalSize);
    m_status = status;
    m_pictureCount = 0;
    std::fill(m_frameList.begin(), m_frameList.end(), 0);
}

void BufferDescriptor::reportPicture(std::size_t size)
{
    const FrameEntry entry{{{{kTag_ByteOffset, m_totalSize}, {kTag_ByteCount, static_cast<std::uint32_t>(size)}}}};
    if ((m_pictureCount + 1) * sizeof entry <= m_frameList.size())
        std::memcpy(m_frameList.data() + m_pictureCount * sizeof entry, &entry, sizeof entry);
    else if (m_pictureCount != 0)
        throw codecs::CodecError("The frame list is too short for the pictures of one call.");
    ++m_pictureCount;
    m_totalSize += static_cast<std::uint32_t>(size);
    m_status = kStatus_Complete;
}

UzoPtr<IBufferDescriptor> createBufferDescriptor()
{
    return Jovix::Uzo::makeComponent<BufferDescriptor>();
}

UzoPtr<ISampleDescription> createSampleDescription()
{
    return Jovix::Uzo::makeComponent<SampleDescription>();
}

} // namespace Pellion

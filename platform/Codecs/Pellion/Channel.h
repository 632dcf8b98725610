#pragma once

#include "platform/Codecs/Pellion/DataFormat.h"

#include <cstddef>
#include <span>

namespace Pellion {

inline constexpr _uzoUID IID_IBufferDescriptor = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C20");
inline constexpr _uzoUID IID_IChannel = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C21");
inline constexpr _uzoUID IID_SampleDescription = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C22");

inline constexpr _uzoUID VornCompID_BufferDescriptor = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C30");
inline constexpr _uzoUID VornCompID_Channel = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C31");
inline constexpr _uzoUID UzoCompID_SampleDescription = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C32");

/// The values of `kBufferStatus`.
enum BufferStatus : std::uint32_t { kStatus_Empty = 1, kStatus_Complete = 8, kStatus_CompleteAtEnd = 0x200 };

/// Sound travels as one buffer of 16-bit samples for each channel.
enum ChannelIdentifier : std::uint32_t { kFirstChannel = 2, kSecondChannel = 4 };

/// Lends the caller's memory to a channel, and tells what the last call did with it: `kTotalSize` (the bytes used or
/// written; of one channel for PCM), `kNumFrameInfo` and `kBufferStatus`. `kRowBytes` may be set, and
/// `kInterFieldGapBytes` to 0. Memory attached as input is only read.
class IBufferDescriptor : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IBufferDescriptor;

    virtual QPResult AttachBuffer(const void* data, std::size_t size) = 0;
    virtual void ClearBuffer() = 0;

    /// No bytes at all may be attached, to drain an encoder.
    virtual QPResult AttachChannelBuffer(const void* data, std::size_t size, std::uint32_t channelIdentifier) = 0;
    virtual QPResult DetachChannelBuffer(std::uint32_t channelIdentifier) = 0;

    /// Where a long-GOP encoder lists the pictures of each call, for `ISampleDescription`.
    virtual QPResult SetFrameInfo(std::span<std::uint8_t> frameList) = 0;

    /// Lets go of all memory; the parameters stay.
    virtual QPResult Reset() = 0;

    virtual QPResult GetParameter(Key key, std::uint32_t& value) const = 0;
    virtual QPResult SetParameter(Key key, std::uint32_t value) = 0;
};

using IBufferDescriptor2 = IBufferDescriptor;
inline constexpr _uzoUID IID_IBufferDescriptor2 = IID_IBufferDescriptor;

/// Codes one stream of pictures or of Layer II sound. Every call returns when its work is done.
class IChannel : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IChannel;

    /// One format is compressed and the other not.
    virtual QPResult SetDataFormats(const IDataFormat& input, const IDataFormat& output) = 0;

    /// `kMaxNumThreads` can be read; `kNumThreads` counts from the next start of a stream.
    virtual QPResult GetParameter(Key key, std::uint32_t& value) const = 0;
    virtual QPResult SetParameter(Key key, std::uint32_t value) = 0;

    /// Checks that the first bytes of a stream, which are not consumed, can be of this format.
    virtual QPResult Preset(const IBufferDescriptor& first, const IDataFormat& compressed) = 0;

    /// One intra-coded picture or one frame of sound in, and one out. Empty sound gives nothing.
    virtual QPResult Execute(IBufferDescriptor& input, IBufferDescriptor& output) = 0;

    /// Long-GOP coding. A decoder gives at most one picture, and without input the next of those that it holds.
    /// An encoder gives any number.
    virtual QPResult ExecuteStream(IBufferDescriptor& input, IBufferDescriptor& output) = 0;

    /// Ends the stream. An encoder writes what it holds to `output`; without one, what is held is dropped.
    virtual QPResult Flush(IBufferDescriptor* output) = 0;
};

enum FrameInfoTag : std::uint32_t {
    kTag_ByteOffset = 0xBCA9, ///< Of the picture in the output buffer.
    kTag_ByteCount = 0xFAB9,
};

/// Reads the list that `IBufferDescriptor::SetFrameInfo` receives: one entry for each picture.
class ISampleDescription : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_SampleDescription;

    virtual QPResult SetData(std::span<const std::uint8_t> frameList) = 0;
    virtual void Reset() = 0;

    /// `QPError_End_Of_Iteration` after the last entry.
    virtual QPResult NextEntry() = 0;
    /// `QPError_End_Of_Entry` after the entry's last tag.
    virtual QPResult NextTag(std::uint32_t& tag, std::uint32_t& value) = 0;
};

} // namespace Pellion

#pragma once

#include "platform/Codecs/Engine/Transform.h"

#include <cstdint>
#include <optional>

namespace codecs {

enum class SoundCodec { Layer2, Layer3, Aac };

/// Interleaved and little-endian. Channels are in the order L, R, C, LFE, Ls, Rs and the further pair.
enum class PcmType { Int16, Int24, Int32, Float };

struct CodedSoundFormat {
    SoundCodec codec{};
    unsigned channels = 0;

    // For encoders; a decoder reads these from the stream.
    unsigned samplingRate = 0;
    unsigned bitRate = 0;
    unsigned aacMpegVersion = 4;
};

struct AacRate {
    unsigned hertz;
    unsigned adtsIndex;
};

/// The sampling rates at which AAC is encoded.
inline constexpr AacRate aacRates[] = {{22050, 7}, {24000, 6}, {32000, 5}, {44100, 4},
                                       {48000, 3}, {88200, 1}, {96000, 0}};

/// As many bytes as `codedFrameSize` needs.
inline constexpr std::size_t soundHeaderSize = 7;

/// The size of the MPEG audio or ADTS frame whose header `bytes` start with; nothing if they start with none.
std::optional<std::size_t> codedFrameSize(SoundCodec codec, Bytes bytes);

/// Units may be cut anywhere. Each unit that completes frames gives one unit with all their samples.
TransformPlan planSoundDecoding(const CodedSoundFormat& source, PcmType target);

/// Units may be cut anywhere. Each coded frame is one unit; silence completes the last.
TransformPlan planSoundEncoding(PcmType source, const CodedSoundFormat& target);

} // namespace codecs

#pragma once

#include <Vantrel/Components/IUzoUnknown.h>

#include <cstdint>

// The records and numbers that media-access plug-ins and the library exchange. The records are handed over as
// arrays, so their sizes are part of the interface.

/// The ways in which a stream can be read; a stream offers a set of them as bits.
enum VoskAccessMode : std::uint32_t {
    /// The plug-in maps samples to byte ranges of the media file, which the library reads itself.
    VoskAccessMode_SampleMapper = 1,
    /// The plug-in decodes samples into a buffer format of the library's choice.
    VoskAccessMode_SampleProvider = 2,
    /// The plug-in hands over the coded samples.
    VoskAccessMode_CompressedSampleProvider = 4,
};

/// What the buffer descriptors of a sample provider describe.
enum VoskStreamType : std::uint32_t {
    VoskStreamType_Unknown = 0,
    VoskStreamType_Image = 1,
    VoskStreamType_Audio = 2,
};

/// Component types under which a host lists the classes of its plug-ins (`IUzoComponentFactory::EnumerateDefinitions`).
inline constexpr _uzoUID UzoCompType_VoskStreamHandler = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F01");
inline constexpr _uzoUID UzoCompType_VoskVolumeHandler = uzoUid("3E6A1C52-7B0D-4F28-9A61-0C5D2E8B4F02");

/// What a plug-in knows of one sample of a stream.
struct tagSAMPLEBASEINFO {
    /// Marks an offset that the plug-in does not know.
    static constexpr std::int64_t unknownOffset = INT64_MAX;

    static constexpr std::uint32_t flagRandomAccess = 0x1;
    static constexpr std::uint32_t flagFrameTypeI = 0x2;

    /// 0 or negative: the sample at this position plus the offset is the key sample that this one depends on.
    std::int64_t keyFrameOffset = unknownOffset;
    /// From display order to stream order: the sample is stored at its position plus this offset.
    std::int64_t temporalOffset = unknownOffset;
    /// In bytes, of each sample that the record covers.
    std::uint64_t sampleSize = 0;
    /// The consecutive samples that the record describes together; 0 counts as 1.
    std::uint64_t sampleGroupCount = 0;
    std::uint32_t flags = 0;

    bool isSampleRandomAccess() const { return (flags & flagRandomAccess) != 0; }
    bool isFrameType_I() const { return (flags & flagFrameTypeI) != 0; }
};

/// Where one coded unit lies in the media file. All counts are unsigned.
struct tagENCODINGUNITBASEINFO {
    std::uint64_t byteOffset = 0;
    std::uint64_t byteSize = 0;
    /// How many units, this one included, lie back to back from here on.
    std::uint64_t runLength = 0;
    std::uint64_t firstSample = 0;
    std::uint64_t sampleCount = 0;
};

namespace Vosk {

enum : std::int32_t {
    VoskPixelFormat_Unknown = -1,
    VoskPixelFormat_None = 0,
    VoskPixelFormat_YUYV = 0x1000,
    VoskPixelFormat_YVYU = 0x1010,
    VoskPixelFormat_UYVY = 0x1100,
    VoskPixelFormat_VYUY = 0x1110,
    VoskPixelFormat_RGB = 0x10000,
    VoskPixelFormat_RGBA = 0x10010,
    VoskPixelFormat_ARGB = 0x10011,
    VoskPixelFormat_BGR = 0x10100,
    VoskPixelFormat_BGRA = 0x10110,
    VoskPixelFormat_ABGR = 0x10111,
};

enum : std::int32_t {
    VoskComponentType_Unknown = -1,
    VoskComponentType_8Bit = 16,
    VoskComponentType_Float = 64,
    VoskComponentType_16Bit = 256,
    VoskComponentType_10In16Bit = 257,
    VoskComponentType_14In16Bit = 258,
    VoskComponentType_V210 = 1024,
    VoskComponentType_FloatBigEndian = 0x10000040,
    VoskComponentType_16BitBigEndian = 0x10000100,
    VoskComponentType_10In16BitBigEndian = 0x10000101,
    VoskComponentType_14In16BitBigEndian = 0x10000102,
};

enum : std::int32_t {
    VoskColorSpace_Unknown = 0,
    VoskColorSpace_RGB709 = 1,
    VoskColorSpace_RGBFullRange = 2,
    VoskColorSpace_YUV601 = 3,
    VoskColorSpace_YUV709 = 4,
    VoskColorSpace_YUV2020 = 5,
};

enum : std::int32_t {
    VoskChroma_None = 0,
    VoskChroma_420 = 2,
    VoskChroma_422 = 3,
    VoskChroma_444 = 4,
    VoskChroma_4444 = 5,
};

/// The spatial field orders; the temporal one uses the first three values.
enum : std::int32_t {
    VoskFieldOrder_Unknown = -1,
    VoskFieldOrder_Progressive = 0,
    VoskFieldOrder_TopFirst = 1,
    VoskFieldOrder_BottomFirst = 2,
    VoskFieldOrder_SeparateTopFirst = 3,
    VoskFieldOrder_SeparateBottomFirst = 4,
    VoskFieldOrder_SegmentedTopFirst = 5,
    VoskFieldOrder_SegmentedBottomFirst = 6,
};

enum : std::int32_t {
    VoskLineOrder_TopDown = 0,
    VoskLineOrder_BottomUp = 1,
};

enum : std::int32_t {
    VoskAudioFormat_PCM = 0,
    VoskAudioFormat_Float = 1,
    VoskAudioFormat_PCMBigEndian = 2,
};

/// One picture format that a sample provider can deliver. Lines run from `width` pixels, with no padding.
struct IMAGEBUFFERDESCRIPTOR {
    std::int32_t ePixelFormat = VoskPixelFormat_Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t eColorSpace = VoskColorSpace_Unknown;
    std::int32_t eChroma = VoskChroma_None;
    std::int32_t eCompType = VoskComponentType_Unknown;
    std::int32_t eTempFO = VoskFieldOrder_Unknown;
    std::int32_t eSpatFO = VoskFieldOrder_Unknown;
    std::int32_t eLineOrder = VoskLineOrder_TopDown;
    /// Zero; fills the record to its fixed size.
    std::uint8_t reserved[52] = {};
};

/// One sound format that a sample provider can deliver: interleaved channels.
struct AUDIOBUFFERDESCRIPTOR {
    std::int32_t eAudioFormat = VoskAudioFormat_PCM;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t nChannelByteSize = 0;
    std::uint32_t NChannels = 0;
    /// Zero; fills the record to its fixed size.
    std::uint8_t reserved[28] = {};
};

static_assert(sizeof(IMAGEBUFFERDESCRIPTOR) == 88);
static_assert(sizeof(AUDIOBUFFERDESCRIPTOR) == 40);

} // namespace Vosk

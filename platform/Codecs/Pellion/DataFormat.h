#pragma once

#include "platform/Components/UzoPtr.h"

#include <cstdint>

/// Pellion, the synchronous face of the codecs. Each component is used by one thread at a time.
namespace Pellion {

/// 0 is success.
using QPResult = std::int32_t;

inline constexpr QPResult QPError_None = 0;
inline constexpr QPResult QPError_Invalid_Argument = 1;
inline constexpr QPResult QPError_Not_Found = 2;
inline constexpr QPResult QPError_Unsupported_Format = 3;
inline constexpr QPResult QPError_Invalid_State = 4;
inline constexpr QPResult QPError_Buffer_Too_Small = 5;
inline constexpr QPResult QPError_Codec = 6; ///< The reason is logged.
inline constexpr QPResult QPError_End_Of_Iteration = 29;
inline constexpr QPResult QPError_End_Of_Entry = 0x101;
inline constexpr QPResult QPError_All_Parameters_Defined = 0x1000;

constexpr bool QPSUCCEEDED(QPResult result)
{
    return result == QPError_None;
}

/// The parameters of formats, channels and buffer descriptors.
enum Key {
    // Picture formats of both kinds.
    kIsCompressed,
    kColorSpace,
    kChromaSubSampling,
    kComponentType, ///< Also of uncompressed sound, where it is the bit count.
    kIsAlphaPresent,
    kSignalStandard,

    // Compressed pictures. Heights and vertical offsets are those of a field where there are fields.
    kvcID,
    kStoredWidth,
    kStoredHeight,
    kSampledWidth,
    kSampledHeight,
    kSampledXOffset,
    kSampledYOffset,
    kDisplayWidth,
    kDisplayHeight,
    kDisplayXOffset,
    kDisplayYOffset,
    kVideoLineMap_0,
    kVideoLineMap_1,
    kSampledTopness,
    kFrameLayout,
    kAspectRatio, ///< Width in the high 16 bits, height in the low.
    kGOPLength,   ///< 0 for intra coding.
    kMaxCompressedFrameSize,

    // Uncompressed pictures.
    kColorComponentOrder,
    kResolution,
    kComponentRangeType,
    kBufferFieldOrder,
    kRasterGeometryType,

    // Sound.
    kAudioCompressionFamily,
    kAudioCompressionLayer,
    kAudioCompressionMode,
    kAudioSamplingRate,
    kAudioSampleDepth,
    kAudioBitRate,
    kBitRateType,
    kMPEGAudioEmphasis,
    kPsychoAcousticModel,
    kCompressedFrameSizeInBytes, ///< With the padding byte, at the rates that have one.
    kNumSamplesPerFramePerChannel,

    // Channels.
    kMaxNumThreads,
    kNumThreads,

    // Buffer descriptors.
    kRowBytes,
    kInterFieldGapBytes,
    kTotalSize,
    kNumFrameInfo,
    kBufferStatus,
};

// The values of the parameters that are codes.
// clang-format off
enum ColorSpace : std::uint32_t { kColorSpace_RGB709 = 2, kColorSpace_YUV601 = 4, kColorSpace_YUV709 = 8 };
enum ChromaSubSampling : std::uint32_t {
    kChroma_422 = 1, kChroma_444 = 2, kChroma_4444 = 4, kChroma_420 = 8, kChroma_420_DV = 16, kChroma_411 = 32,
    kChroma_4224 = 64, kChroma_420_Centered = 256, kChroma_420_Cosited = 512,
};
enum ComponentType : std::uint32_t {
    kComponent_8Bit = 1, kComponent_10Bit = 2, kComponent_10_6 = 4, kComponent_2_14 = 8, kComponent_16Bit = 16,
    kComponent_Float = 32, kComponent_Packed10Bit = 64, kComponent_V210 = 1024,
};
enum SignalStandard : std::uint32_t {
    kSignal_None = 0, kSignal_480i = 2, kSignal_480p = 4, kSignal_576i = 8, kSignal_576p = 16, kSignal_1080i = 32,
    kSignal_1080p = 64, kSignal_720p = 128,
};
enum FrameLayout : std::uint32_t {
    kLayout_FullFrame = 1, kLayout_SeparateFields = 2, kLayout_SingleField = 4, kLayout_MixedFields = 8,
    kLayout_SegmentedFrame = 16,
};
enum ColorComponentOrder : std::uint32_t {
    kOrder_YUYV = 1, kOrder_UYVY = 2, kOrder_ARGB = 4, kOrder_BGRA = 8, kOrder_RGB = 64, kOrder_BGR = 128,
    kOrder_RGBA = 2048, kOrder_ABGR = 4096,
};
/// "Upper" and "Lower" say which lines of the frame the first field holds.
enum BufferFieldOrder : std::uint32_t {
    kFields_MixedUpper = 1, kFields_MixedLower = 2, kFields_SeparateUpper = 4, kFields_SeparateLower = 8,
    kFields_SingleUpper = 16, kFields_SingleLower = 32, kFields_FullFrame = 64, kFields_SegmentedUpper = 128,
    kFields_SegmentedLower = 256, kFields_SecondOnlyUpper = 512, kFields_SecondOnlyLower = 1024,
};
enum RasterGeometryType : std::uint32_t { kRaster_Standard = 1, kRaster_Custom = 2, kRaster_FromCompressed = 4 };
enum Resolution : std::uint32_t { kResolution_Full = 1 };
enum ComponentRangeType : std::uint32_t { kRange_Video = 1 };
enum AudioCompressionFamily : std::uint32_t { kAudioFamily_MPEG1 = 1 };
enum AudioCompressionLayer : std::uint32_t { kAudioLayer_II = 2 };
enum AudioCompressionMode : std::uint32_t { kAudioMode_DualChannel = 4, kAudioMode_Mono = 8 };
enum AudioSamplingRate : std::uint32_t {
    kRate_11025 = 0x2, kRate_16000 = 0x4, kRate_22050 = 0x8, kRate_24000 = 0x10, kRate_32000 = 0x20,
    kRate_44100 = 0x40, kRate_48000 = 0x80, kRate_96000 = 0x100,
};
enum BitRateType : std::uint32_t { kBitRate_Constant = 1 };
// clang-format on

inline constexpr _uzoUID IID_IDataFormat = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C01");
inline constexpr _uzoUID IID_IDataFormatEnumerator = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C02");
inline constexpr _uzoUID IID_IAudioDataFormatEnumerator = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C03");

inline constexpr _uzoUID VornCompID_UncompressedDataFormat = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C10");
inline constexpr _uzoUID VornCompID_DataFormatEnumerator = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C11");
inline constexpr _uzoUID UzoCompID_CompressedAudioDataFormat = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C12");
inline constexpr _uzoUID UzoCompID_UncompressedAudioDataFormat = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C13");
inline constexpr _uzoUID UzoCompID_AudioDataFormatEnumerator = uzoUid("C3A41D20-6E17-4B8A-8F52-19D07E6B4C14");

/// A compressed or uncompressed format of pictures or sound: a set of parameters. No offset in it is negative.
class IDataFormat : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IDataFormat;

    /// `QPError_Not_Found` for a parameter that is not set.
    virtual QPResult GetParameter(Key key, std::uint32_t& value) const = 0;
    virtual QPResult SetParameter(Key key, std::uint32_t value) = 0;

    /// Leaves no parameter set.
    virtual QPResult Reset() = 0;
    virtual UzoPtr<IDataFormat> Clone() const = 0;
};

/// Sound formats need no further operations.
using IDataFormat2 = IDataFormat;
inline constexpr _uzoUID IID_IDataFormat2 = IID_IDataFormat;

/// Knows the picture formats. One enumerator walks one list, once.
class IDataFormatEnumerator : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IDataFormatEnumerator;

    /// `signalStandard` picks the raster of the SD identifiers, which stand for several.
    virtual QPResult FindCompressedFormat(std::uint32_t vcid, std::uint32_t signalStandard,
                                          UzoPtr<IDataFormat>& format) const = 0;

    /// Write the next format that a decoder makes of `compressed`, or that an encoder takes for it, into `next`;
    /// `QPError_End_Of_Iteration` after the last.
    virtual QPResult GetNextDestinationFormat(const IDataFormat& compressed, IDataFormat& next) = 0;
    virtual QPResult GetNextSourceFormat(const IDataFormat& compressed, IDataFormat& next) = 0;
};

enum class Direction { Encode = 1, Decode = 2 };

struct UndefinedParameter {
    Key key{};
    std::uint32_t defaultValue = 0;
};

/// Checks sound formats and completes them. Both operations succeed while they name a parameter that is not set, give
/// `QPError_All_Parameters_Defined` for a complete format, and `QPError_Unsupported_Format` for one that cannot be
/// coded.
class IAudioDataFormatEnumerator : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IAudioDataFormatEnumerator;

    virtual QPResult GetNextUndefinedParameter(const IDataFormat& compressed, UndefinedParameter& parameter) const = 0;
    virtual QPResult GetNextUndefinedParameter(const IDataFormat& compressed, const IDataFormat& uncompressed,
                                               Direction direction, UndefinedParameter& parameter) const = 0;
};

} // namespace Pellion

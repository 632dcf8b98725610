#pragma once

#include "platform/MXF/Types/Rational.h"
#include "platform/Pixels/Image.h"

#include <cmath>
#include <cstdint>

namespace codecs {

using FrameRate = MXF::SDK::Templates::Rational<std::int32_t>;

enum class PictureCodec { Aces, AvcIntra, AvcLongGop, D10, Dv, Jfif, Jpeg2000, Mpeg2, ProRes, QvxUncompressed, Vc3 };

/// Tells the forms of one codec apart.
enum class Variant {
    None,
    // AVC
    Rp2027,
    Xavc,
    XavcVariableSize,
    DoubledAtHighRates, ///< The bit rate doubles for 1080 lines at 50 and 59.94 frames a second.
    ConstrainedBaseline,
    // DV
    Iec,
    // MPEG-2
    ConstantRate,
    // JPEG 2000
    Cinema,
    Imf,
    // ProRes, in the order of its profile numbers
    Proxy,
    Light,
    Standard,
    HighQuality,
    Full4444,
    Full4444Xq,
};

/// The depths of ST 377-1 that are no bit counts.
constexpr unsigned halfFloatDepth = 253;
constexpr unsigned floatDepth = 254;

struct Sampling {
    Pixels::ColorModel model = Pixels::ColorModel::Yuv;
    unsigned depth = 8;
    unsigned horizontal = 2;
    unsigned vertical = 1;
    bool alpha = false;
    bool fixedPoint = false; ///< Signed 2.14 numbers, whose depth is given as `floatDepth`.

    /// The type that holds one sample in a buffer: deep integers lie at the high end of a word.
    Pixels::SampleType storedType() const;
    /// The planar layout, with integers at the low end, in which the codec libraries take these samples.
    Pixels::PixelLayout codecLayout() const;
};

/// What a stream says of its colours, by the numbers of ITU-T H.273.
struct ColorSignalling {
    static constexpr int unspecified = 2;

    int primaries = unspecified;
    int transfer = unspecified;
    int matrix = unspecified;
    bool fullRange = false;
    int videoFormat = 5; ///< Of H.264 Table E-2: unspecified.
};

/// All that a decoder or an encoder needs to know of a stream of pictures.
struct CodedPictureFormat {
    PictureCodec codec{};
    Variant variant{};
    Sampling sampling;
    /// The raster of the uncompressed side; the height counts every line of an edit unit.
    unsigned width = 0;
    unsigned height = 0;
    Pixels::Scan scan{};
    bool singleField = false; ///< Only the first field of `scan` is coded.
    FrameRate rate;

    // For encoders.
    std::uint32_t bitRate = 0;
    unsigned compressionId = 0; ///< Of VC-3.
    unsigned idrFrequency = 0;  ///< GOPs are open and every n-th starts with an IDR picture; 0 closes them all.
    ColorSignalling color;

    bool hasTwoFields() const { return scan != Pixels::Scan::Progressive && !singleField; }
    Pixels::Scan scanOfUnit() const { return hasTwoFields() ? scan : Pixels::Scan::Progressive; }
    unsigned roundedRate() const { return static_cast<unsigned>(std::lround(rate.toDouble())); }
    /// The bytes of one edit unit at `bitRate`, rounded down.
    std::size_t bytesPerFrame() const { return std::uint64_t{bitRate} * rate.denominator() / rate.numerator() / 8; }
    /// About half a second.
    unsigned gopLength() const;

    /// A buffer of this raster.
    Pixels::BufferFormat buffer(Pixels::PixelLayout layout, bool separateFields = false) const
    {
        return {layout, width, height, scanOfUnit(), separateFields};
    }
};

} // namespace codecs

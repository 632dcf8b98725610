#pragma once

#include <cstdint>
#include <string>

/// Raster and depth conversion of packed pictures. All calls are safe from several threads at once.
namespace Lintu {

enum class ColorFamily : std::uint32_t { Unknown = 0, Rgb = 1, Yuv = 3 };

enum class ComponentOrder : std::uint32_t {
    Natural = 0, ///< YUYV at 4:2:2, YUVA at 4:4:4:4.
    Argb = 1,
    Abgr = 2,
    Bgra = 3,
    Rgba = 4,
    Rgb = 5,
    Bgr = 6,
    Uyvy = 7,
};

enum class ComponentType : std::uint32_t { Unknown = 0, Byte = 1, Short = 2, Short10_6 = 3 };
enum class Sampling : std::uint32_t { Unknown = 0, Full4444 = 1, Full444 = 2, Chroma422 = 3 };
enum class FrameLayout : std::uint32_t {
    Unknown = 0,
    FullFrame = 1,
    SeparateFields = 2,
    SingleField = 3,
    MixedFields = 4
};

/// Which lines of the frame the first field holds.
enum class FieldOrder : std::uint32_t { FirstOnEvenLines = 0, FirstOnOddLines = 1 };

/// Describes a picture without row padding. Heights and the vertical position count the lines of one field for
/// separate fields and a single field.
struct ImgHeader {
    ColorFamily colorFamily{};
    ComponentOrder componentOrder{};
    ComponentType componentType{};
    Sampling sampling{};
    FrameLayout frameLayout{};
    FieldOrder fieldOrder{};
    std::uint64_t storedWidth = 0;
    std::uint64_t storedHeight = 0;
    std::int64_t displayX = 0; ///< The display window may reach beyond the stored picture, which is black there.
    std::int64_t displayY = 0;
    std::uint64_t displayWidth = 0;
    std::uint64_t displayHeight = 0;
};

enum class LintuQuality : int { Draft = 0, Good = 1, Best = 2 };
enum class LintuRenderMode : int { FirstField = 1, SecondField = 2 };

enum class LintuResult : int {
    Success = 0,
    FrameBufferMisaligned = 1, ///< A buffer is missing; any address serves.
    FrameLineMisaligned = 2,
    OperationNotSupported = 3,
    CPUNotSupported = 4,
    InvalidSrcFormat = 8,
    InvalidDstFormat = 9,
};

/// The bytes of one picture; 0 for a header that describes none.
std::uint64_t ImgSize(const ImgHeader& header);

/// True within one colour family, unless fields would have to become a frame or a single field would have to become
/// anything else.
bool LintuCanConvert(const ImgHeader& source, const ImgHeader& target);

/// Scales the source's display window into the target's and makes the rest of the target black.
LintuResult LintuConvert(const void* source, const ImgHeader& sourceHeader, void* target, const ImgHeader& targetHeader,
                         LintuQuality quality);

/// Renders a progressive source into one field of a target that has two, and leaves the other field alone.
LintuResult LintuConvert(const void* source, const ImgHeader& sourceHeader, void* target, const ImgHeader& targetHeader,
                         LintuQuality quality, LintuRenderMode mode);

/// Why the last conversion on this thread answered `OperationNotSupported`, where more is known than that the pictures
/// cannot be converted so (a library that could not be opened, say); empty otherwise.
const std::string& LintuFailure();

} // namespace Lintu

#pragma once

#include "platform/Pixels/PixelLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Pixels {

/// No picture is wider or higher; it keeps sizes computed from outside values far from overflow.
constexpr unsigned maxDimension = 32768;

struct Plane {
    std::uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;

    std::uint8_t* row(unsigned y) const { return data + stride * static_cast<std::ptrdiff_t>(y); }
};

/// A rectangle of pixels in memory that someone else owns. Views of sources are only read.
struct ImageView {
    PixelLayout layout{};
    unsigned width = 0;
    unsigned height = 0;
    std::array<Plane, 4> planes{};

    /// The even (parity 0) or odd (1) lines.
    ImageView field(unsigned parity) const;
    /// `x` and `y` must be multiples of the chroma subsampling; `x` must be 0 for `SampleType::V210`.
    ImageView window(unsigned x, unsigned y, unsigned width, unsigned height) const;
};

/// Bytes whose start suits any vector instruction. They are not cleared.
class AlignedMemory {
public:
    static constexpr std::size_t alignment = 64;

    /// Allocates only when it must grow, and then loses the content.
    std::uint8_t* reserve(std::size_t size);

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size = 0;
};

/// Reusable storage for an intermediate picture with aligned rows.
class ScratchImage {
public:
    /// The view is valid until the next call.
    ImageView reshape(PixelLayout layout, unsigned width, unsigned height);

private:
    AlignedMemory m_memory;
};

enum class Scan : std::uint8_t { Progressive, TopFieldFirst, BottomFieldFirst };

/// One frame: a progressive image, or two fields in their order in time.
struct Picture {
    Scan scan = Scan::Progressive;
    std::array<ImageView, 2> parts{};

    /// The picture whose fields, if it has any, alternate line by line in `frame`.
    static Picture woven(const ImageView& frame, Scan scan);

    unsigned partCount() const { return scan == Scan::Progressive ? 1 : 2; }
    unsigned height() const { return parts[0].height + (partCount() == 2 ? parts[1].height : 0); }
    /// 1 for the field that holds the odd lines of the frame, else 0.
    unsigned parityOf(unsigned part) const { return scan == Scan::BottomFieldFirst ? 1 - part : part; }
};

/// How one frame fills one buffer: plane after plane, and with separate fields all planes of the earlier field
/// before those of the later.
struct BufferFormat {
    PixelLayout layout{};
    unsigned width = 0;
    unsigned height = 0; ///< Lines of the whole frame.
    Scan scan = Scan::Progressive;
    bool separateFields = false;
    std::array<std::size_t, 4> paddedRowBytes{}; ///< 0 for rows without padding.

    std::size_t rowBytes(unsigned plane) const;
    std::size_t size() const;
    /// Whether the raster is sane, divides into whole fields and chroma samples, and fits the rows.
    bool isValid() const;

    Picture view(const void* buffer) const;
};

} // namespace Pixels

/*
 * Turns an interlaced planar 8-bit picture into a progressive one of the same size. Even frame
 * lines are copied; odd lines are decided sample by sample, kept where they fit their neighbours
 * and otherwise replaced by the mean of the lines above and below. `PlanarFrame` turns frame lines
 * into addresses, so the kernels read interleaved and separate fields alike. Source and target
 * must not overlap, as lines are copied with `memcpy` and odd lines look back at unaltered source
 * lines.
 */
#include "Processors/Picture/DeinterlacingKernels.h"

#include <cstddef>
#include <cstring>

namespace Vantrel::Processors::Deinterlacing {
namespace {

/// One or two planar pictures, addressed by the lines of the whole frame.
class PlanarFrame {
public:
    PlanarFrame(const Geometry& geometry, std::uint8_t* base, bool separateFields)
        : m_base(base), m_width(geometry.width), m_chroma422(geometry.chroma422), m_separate(separateFields),
          m_pictureLines(separateFields ? geometry.height / 2 : geometry.height),
          m_chromaPlaneSize(m_chroma422 ? std::size_t{m_width} * m_pictureLines / 2
                                        : std::size_t{m_width} * m_pictureLines / 4),
          m_pictureSize(std::size_t{m_width} * m_pictureLines + 2 * m_chromaPlaneSize)
    {
    }

    std::uint8_t* luma(std::uint32_t y) const { return picture(y) + std::size_t{line(y)} * m_width; }

    /// 4:2:2: the chroma of frame line `y`, `plane` 0 or 1.
    std::uint8_t* chroma422(unsigned plane, std::uint32_t y) const
    {
        return chromaPlane(picture(y), plane) + std::size_t{line(y)} * m_width / 2;
    }

    /// 4:2:0: chroma row `row` of one picture (the first one, for separate fields).
    std::uint8_t* chroma420(unsigned plane, std::uint32_t row) const
    {
        return chromaPlane(m_base, plane) + std::size_t{m_width / 2} * row;
    }

    std::size_t chromaRows() const { return m_chroma422 ? m_pictureLines : m_pictureLines / 2; }

private:
    std::uint8_t* picture(std::uint32_t y) const { return m_base + (m_separate ? (y % 2) * m_pictureSize : 0); }
    std::uint32_t line(std::uint32_t y) const { return m_separate ? y / 2 : y; }
    std::uint8_t* chromaPlane(std::uint8_t* picture, unsigned plane) const
    {
        return picture + std::size_t{m_width} * m_pictureLines + plane * m_chromaPlaneSize;
    }

    std::uint8_t* m_base;
    std::uint32_t m_width;
    bool m_chroma422;
    bool m_separate;
    std::uint32_t m_pictureLines;
    std::size_t m_chromaPlaneSize;
    std::size_t m_pictureSize;
};

void copyFirstFieldLine(const Geometry& geometry, const PlanarFrame& from, const PlanarFrame& to, std::uint32_t y)
{
    const std::uint32_t width = geometry.width;
    std::memcpy(to.luma(y), from.luma(y), width);
    for (unsigned plane = 0; plane < 2; ++plane) {
        if (geometry.chroma422) {
            std::memcpy(to.chroma422(plane, y), from.chroma422(plane, y), width / 2);
            continue;
        }
        const std::uint32_t row = y / 2;
        if (row >= to.chromaRows())
            continue;
        // Separate fields have a quarter of the frame's chroma rows in each field; the first field's serve twice.
        const std::uint32_t sourceRow = geometry.separateFields ? row / 2 : row;
        std::memcpy(to.chroma420(plane, row), from.chroma420(plane, sourceRow), width / 2);
    }
}

void interpolateSecondFieldLine(const Geometry& geometry, const PlanarFrame& from, const PlanarFrame& to,
                                std::uint32_t y)
{
    const std::uint32_t height = geometry.height;
    const std::uint32_t previous = y == 1 ? y : y - 2;
    const std::uint32_t above = y - 1;
    const std::uint32_t below = y + 1 < height ? y + 1 : y;
    const std::uint8_t* c = from.luma(y);
    const std::uint8_t* p = from.luma(previous);
    const std::uint8_t* a = from.luma(above);
    const std::uint8_t* b = from.luma(below);
    std::uint8_t* out = to.luma(y);

    // 4:2:2 chroma of this line: the target's, and the source's of C, A and B, for both planes.
    std::uint8_t* chromaOut[2] = {};
    const std::uint8_t* chromaC[2] = {};
    const std::uint8_t* chromaA[2] = {};
    const std::uint8_t* chromaB[2] = {};
    if (geometry.chroma422) {
        for (unsigned plane = 0; plane < 2; ++plane) {
            chromaOut[plane] = to.chroma422(plane, y);
            chromaC[plane] = from.chroma422(plane, y);
            chromaA[plane] = from.chroma422(plane, above);
            chromaB[plane] = from.chroma422(plane, below);
        }
    }

    for (std::uint32_t x = 0; x < geometry.width; ++x) {
        const int cx = c[x], px = p[x], ax = a[x], bx = b[x];
        // Above 100, below 50, previous 100 and current 50 give 2500 + 2500 against 0, so the 50
        // is kept. Above and below 100 with previous and current 50 give 0 against 100 * 100, so
        // the mean 100 replaces it. A tie, as in a flat area, takes the mean.
        const int spatial = (ax - bx) * (ax - bx) + (px - cx) * (px - cx);
        const int combined = (px + cx) - (ax + bx);
        const bool keep = spatial > combined * combined;
        out[x] = keep ? c[x] : static_cast<std::uint8_t>((ax + bx) / 2);

        // 4:2:2 has one chroma sample for two luma samples, and it follows the decision made for
        // the even one.
        if (!geometry.chroma422 || x % 2 != 0)
            continue;
        const std::uint32_t sample = x / 2;
        for (unsigned plane = 0; plane < 2; ++plane)
            chromaOut[plane][sample] =
                keep ? chromaC[plane][sample]
                     : static_cast<std::uint8_t>((chromaA[plane][sample] + chromaB[plane][sample]) / 2);
    }
}

} // namespace

void deinterlace(const Geometry& geometry, const std::uint8_t* source, std::uint8_t* target)
{
    // The cast lets one class serve both sides; `from` is only read.
    const PlanarFrame from(geometry, const_cast<std::uint8_t*>(source), geometry.separateFields);
    const PlanarFrame to(geometry, target, false);
    for (std::uint32_t y = 0; y < geometry.height; y += 2)
        copyFirstFieldLine(geometry, from, to, y);
    for (std::uint32_t y = 1; y < geometry.height; y += 2)
        interpolateSecondFieldLine(geometry, from, to, y);
}

} // namespace Vantrel::Processors::Deinterlacing

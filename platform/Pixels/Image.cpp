/*
 * Describes images as views of planes in memory that others own, and supplies aligned memory for
 * scratch images. Fields and windows are made by moving plane pointers and strides, without
 * copying samples, so writing through such a view changes the image it came from.
 */
#include "platform/Pixels/Image.h"

namespace Pixels {
namespace {

std::size_t aligned(std::size_t size)
{
    return (size + AlignedMemory::alignment - 1) / AlignedMemory::alignment * AlignedMemory::alignment;
}

/// Lays the planes of `height` lines out from `next` on, and moves `next` behind them.
ImageView takeImage(const BufferFormat& format, unsigned height, std::uint8_t*& next)
{
    ImageView image{format.layout, format.width, height};
    for (unsigned plane = 0; plane < format.layout.planeCount(); ++plane) {
        image.planes[plane] = {next, static_cast<std::ptrdiff_t>(format.rowBytes(plane))};
        next += format.rowBytes(plane) * format.layout.rowCount(height, plane);
    }
    return image;
}

} // namespace

ImageView ImageView::field(unsigned parity) const
{
    ImageView lines = *this;
    // The top field gets the odd line: of 5 lines, parity 0 has 3 and parity 1 has 2.
    lines.height = (height + 1 - parity) / 2;
    for (unsigned plane = 0; plane < layout.planeCount(); ++plane)
        lines.planes[plane] = {planes[plane].row(parity), planes[plane].stride * 2};
    return lines;
}

ImageView ImageView::window(unsigned x, unsigned y, unsigned windowWidth, unsigned windowHeight) const
{
    ImageView part{layout, windowWidth, windowHeight, planes};
    for (unsigned plane = 0; plane < layout.planeCount(); ++plane)
        part.planes[plane].data = planes[plane].row(layout.rowCount(y, plane)) + layout.rowBytes(x, plane);
    return part;
}

std::uint8_t* AlignedMemory::reserve(std::size_t size)
{
    // Memory only grows, and growing drops the old contents and leaves earlier pointers dangling.
    // The extra bytes leave room to move the start up to an aligned address.
    if (!m_bytes || size > m_size) {
        m_bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size + alignment);
        m_size = size;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(m_bytes.get());
    return m_bytes.get() + (aligned(address) - address);
}

ImageView ScratchImage::reshape(PixelLayout layout, unsigned width, unsigned height)
{
    BufferFormat format{layout, width, height};
    // Planes follow one another without gaps, so padding each row to the alignment also aligns the
    // start of every plane.
    for (unsigned plane = 0; plane < layout.planeCount(); ++plane)
        format.paddedRowBytes[plane] = aligned(layout.rowBytes(width, plane));
    return format.view(m_memory.reserve(format.size())).parts[0];
}

Picture Picture::woven(const ImageView& frame, Scan scan)
{
    Picture picture{scan, {frame}};
    // The parts are in order of time, so the parity of the first depends on the scan.
    if (scan != Scan::Progressive)
        picture.parts = {frame.field(picture.parityOf(0)), frame.field(picture.parityOf(1))};
    return picture;
}

std::size_t BufferFormat::rowBytes(unsigned plane) const
{
    return paddedRowBytes[plane] != 0 ? paddedRowBytes[plane] : layout.rowBytes(width, plane);
}

std::size_t BufferFormat::size() const
{
    std::size_t total = 0;
    // Counts the whole height even for separate fields; the two halves add up to it for the
    // heights that isValid accepts.
    for (unsigned plane = 0; plane < layout.planeCount(); ++plane)
        total += rowBytes(plane) * layout.rowCount(height, plane);
    return total;
}

bool BufferFormat::isValid() const
{
    const OrderTraits& traits = layout.traits();
    // Each field needs whole chroma lines of its own: with chroma halved vertically, an interlaced
    // height must be a multiple of 4.
    const unsigned lineGroup = traits.verticalSubsampling * (scan == Scan::Progressive ? 1 : 2);
    if (width == 0 || height == 0 || width > maxDimension || height > maxDimension ||
        width % traits.horizontalSubsampling != 0 || height % lineGroup != 0)
        return false;
    for (unsigned plane = 0; plane < layout.planeCount(); ++plane)
        if (rowBytes(plane) < layout.rowBytes(width, plane) || rowBytes(plane) > layout.rowBytes(2 * maxDimension, 0))
            return false;
    return true;
}

Picture BufferFormat::view(const void* buffer) const
{
    // The planes are writable even if the buffer was const, so a caller with read-only memory must
    // only read through them.
    auto* next = static_cast<std::uint8_t*>(const_cast<void*>(buffer));
    if (scan == Scan::Progressive || !separateFields)
        return Picture::woven(takeImage(*this, height, next), scan);
    // Braces evaluate their elements from left to right, which puts the first part at the start of
    // the buffer and the second behind it.
    return {scan, {takeImage(*this, height / 2, next), takeImage(*this, height / 2, next)}};
}

} // namespace Pixels

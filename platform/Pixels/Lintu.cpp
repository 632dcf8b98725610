/*
 * Converts pictures described by headers, fitting a display window of the source into one of the
 * target. Each header is checked into a Raster counted in frame lines; run then builds a
 * Conversion from the two and passes it to a lambda that picks the steps for the field layouts
 * involved. Within a step, a DisplayArea for each image loads the source window, offers a place
 * for the result and stores it after the converter has run, in that order. The failure text and
 * the converter are kept per thread.
 */
#include "platform/Pixels/Lintu.h"

#include "platform/Pixels/Converter.h"
#include "platform/Pixels/Packing.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace Lintu {
namespace {

using Pixels::ImageView;
using Pixels::Order;
using Pixels::Picture;
using Pixels::SampleType;
using Pixels::Scan;

struct OrderCode {
    ColorFamily family;
    ComponentOrder code;
    Sampling sampling;
    Order order;
};

constexpr OrderCode orderCodes[] = {
    {ColorFamily::Yuv, ComponentOrder::Uyvy, Sampling::Chroma422, Order::Uyvy},
    {ColorFamily::Yuv, ComponentOrder::Natural, Sampling::Chroma422, Order::Yuyv},
    {ColorFamily::Yuv, ComponentOrder::Natural, Sampling::Full4444, Order::Yuva},
    {ColorFamily::Rgb, ComponentOrder::Argb, Sampling::Full4444, Order::Argb},
    {ColorFamily::Rgb, ComponentOrder::Abgr, Sampling::Full4444, Order::Abgr},
    {ColorFamily::Rgb, ComponentOrder::Bgra, Sampling::Full4444, Order::Bgra},
    {ColorFamily::Rgb, ComponentOrder::Rgba, Sampling::Full4444, Order::Rgba},
    {ColorFamily::Rgb, ComponentOrder::Rgb, Sampling::Full444, Order::Rgb},
    {ColorFamily::Rgb, ComponentOrder::Bgr, Sampling::Full444, Order::Bgr},
};

std::optional<Pixels::PixelLayout> layoutOf(const ImgHeader& header)
{
    for (const OrderCode& row : orderCodes) {
        if (row.family != header.colorFamily || row.code != header.componentOrder || row.sampling != header.sampling)
            continue;
        switch (header.componentType) {
        case ComponentType::Byte: return {{row.order, SampleType::Byte}};
        case ComponentType::Short: return {{row.order, SampleType::Word}};
        case ComponentType::Short10_6: return {{row.order, SampleType::High10}};
        // Leaves the switch only; the loop then finds no second row for this combination, and the
        // function ends with nullopt.
        default: break;
        }
    }
    return std::nullopt;
}

bool hasTwoFields(const ImgHeader& header)
{
    return header.frameLayout == FrameLayout::SeparateFields || header.frameLayout == FrameLayout::MixedFields;
}

struct Window {
    int x, y, width, height;

    friend bool operator==(const Window&, const Window&) = default;
};

/// A checked header, counted in lines of the whole frame.
struct Raster {
    Pixels::BufferFormat stored;
    Window display;
};

// Turns a header into values that the rest of the code can compute with, or into nothing. The
// range checks come before the casts, so a huge 64-bit size cannot be cut down to a plausible
// small one.
std::optional<Raster> rasterOf(const ImgHeader& header)
{
    constexpr std::int64_t limit = Pixels::maxDimension;
    const auto layout = layoutOf(header);
    if (!layout || header.frameLayout < FrameLayout::FullFrame || header.frameLayout > FrameLayout::MixedFields ||
        std::max({header.storedWidth, header.storedHeight, header.displayWidth, header.displayHeight}) > limit ||
        std::min(header.displayX, header.displayY) < -limit || std::max(header.displayX, header.displayY) > limit)
        return std::nullopt;

    const bool separate = header.frameLayout == FrameLayout::SeparateFields;
    // Headers of separate fields count the lines of one field. A stored height of 540 becomes 1080
    // here and a display y of 20 becomes 40, so all layouts with two fields use the same units.
    const int lines = separate ? 2 : 1;
    const Scan scan = !hasTwoFields(header)                               ? Scan::Progressive
                      : header.fieldOrder == FieldOrder::FirstOnEvenLines ? Scan::TopFieldFirst
                                                                          : Scan::BottomFieldFirst;
    const Pixels::BufferFormat stored{*layout, static_cast<unsigned>(header.storedWidth),
                                      static_cast<unsigned>(header.storedHeight) * lines, scan, separate};
    // A display width or height of 0 stands for the stored one.
    Window display{static_cast<int>(header.displayX), static_cast<int>(header.displayY) * lines,
                   static_cast<int>(header.displayWidth ? header.displayWidth : header.storedWidth),
                   static_cast<int>(header.displayHeight ? header.displayHeight : header.storedHeight) * lines};
    if (header.sampling == Sampling::Chroma422) {
        // Two pixels share their chroma, so the window takes whole pairs.
        display.x &= ~1;
        // With x = 5 and width = 7 the window becomes x = 4 and width = 8. Clearing the low bit
        // rounds negative positions down too: -3 becomes -4.
        display.width = (display.width + 1) & ~1;
    }
    // Two fields need a line each, or one of them would have an empty window.
    if (!stored.isValid() || (hasTwoFields(header) && display.height < 2))
        return std::nullopt;
    return Raster{stored, display};
}

/// The part of one stored image, a frame or a field, that a display window covers.
class DisplayArea {
public:
    DisplayArea(const ImageView& stored, const Window& window)
        : m_stored(stored), m_window(window), m_left(clamp(window.x, stored.width)),
          m_right(clamp(window.x + window.width, stored.width)), m_top(clamp(window.y, stored.height)),
          m_bottom(clamp(window.y + window.height, stored.height))
    {
        // A window wholly inside is used in place, without a copy; otherwise a scratch image of
        // the window's full size takes its part. With a stored width of 1920, x = -100 and width =
        // 2000 give m_left = 0 and m_right = 1900, which is not 2000 wide.
        m_image = liesInside() ? visiblePart() : m_outsized.reshape(stored.layout, window.width, window.height);
    }

    /// The window's pixels, ready to be read.
    const ImageView& load()
    {
        if (!liesInside()) {
            // Black comes first, so that the parts of the window beyond the stored picture keep it
            // after the visible part is copied in.
            Pixels::fillBlack(m_image);
            if (isVisible())
                Pixels::repack(visiblePart(), visiblePartOfWindow());
        }
        return m_image;
    }

    /// Where to write the window's pixels before `store`.
    const ImageView& image() const { return m_image; }

    /// Completes the stored image: the window's pixels, and black around them.
    void store() const
    {
        // In the scratch case the result is not yet in the target, and only its visible part is
        // copied there. If the window misses the picture altogether, nothing is copied and the
        // bars below cover all of it.
        if (!liesInside() && isVisible())
            Pixels::repack(visiblePartOfWindow(), visiblePart());
        // Four bars that do not overlap: full width above and below the window, and the pieces
        // left and right of it. Any of them may be empty, which fillBlack accepts.
        Pixels::fillBlack(m_stored.window(0, 0, m_stored.width, m_top));
        Pixels::fillBlack(m_stored.window(0, m_top, m_left, m_bottom - m_top));
        Pixels::fillBlack(m_stored.window(m_right, m_top, m_stored.width - m_right, m_bottom - m_top));
        Pixels::fillBlack(m_stored.window(0, m_bottom, m_stored.width, m_stored.height - m_bottom));
    }

private:
    static int clamp(int position, unsigned size) { return std::clamp(position, 0, static_cast<int>(size)); }

    bool liesInside() const { return m_right - m_left == m_window.width && m_bottom - m_top == m_window.height; }
    bool isVisible() const { return m_right > m_left && m_bottom > m_top; }
    ImageView visiblePart() const { return m_stored.window(m_left, m_top, m_right - m_left, m_bottom - m_top); }
    ImageView visiblePartOfWindow() const
    {
        // Subtracting the window's origin turns stored coordinates into window ones: with x = -100
        // and m_left = 0 the visible part starts in column 100.
        return m_image.window(m_left - m_window.x, m_top - m_window.y, m_right - m_left, m_bottom - m_top);
    }

    ImageView m_stored;
    Window m_window;
    int m_left, m_right, m_top, m_bottom;
    // Owns the pixels that m_image shows for a window reaching outside, so the two must live
    // together.
    Pixels::ScratchImage m_outsized;
    ImageView m_image;
};

DisplayArea areaOfPart(const Picture& picture, unsigned part, Window window)
{
    if (picture.scan != Scan::Progressive) {
        const int parity = static_cast<int>(picture.parityOf(part));
        const auto firstRowFrom = [parity](int line) { return (line + 1 - parity) >> 1; };
        // Needs the old y, so it must come before y is overwritten.
        window.height = firstRowFrom(window.y + window.height) - firstRowFrom(window.y);
        window.y = firstRowFrom(window.y);
    }
    return {picture.parts[part], window};
}

/// A window that starts on an odd line sees the fields the other way up.
Scan scanInWindow(const Raster& raster)
{
    if (raster.display.y % 2 == 0)
        return raster.stored.scan;
    return raster.stored.scan == Scan::TopFieldFirst ? Scan::BottomFieldFirst : Scan::TopFieldFirst;
}

/// One call's pictures, checked, and the ways of converting them.
class Conversion {
public:
    Conversion(const void* source, Raster from, void* target, Raster to, LintuQuality quality)
        : m_from(from), m_to(to), m_source(from.stored.view(source)), m_target(to.stored.view(target))
    {
        m_options.quality = quality == LintuQuality::Draft  ? Pixels::Quality::Draft
                            : quality == LintuQuality::Good ? Pixels::Quality::Good
                                                            : Pixels::Quality::Best;
        // When the raster stays, the lines outside the window (the blanking, with its signals) stay too.
        const Window whole{0, 0, static_cast<int>(to.stored.width), static_cast<int>(to.stored.height)};
        // The units are frame lines, so two separate fields of 540 lines match a mixed frame of
        // 1080. With the whole raster as window, store has no bars left to blacken.
        if (from.display == to.display && from.stored.width == to.stored.width &&
            from.stored.height == to.stored.height)
            m_from.display = m_to.display = whole;
    }

    void partToImage(unsigned part)
    {
        DisplayArea from = areaOfPart(m_source, part, m_from.display);
        const DisplayArea to = areaOfPart(m_target, 0, m_to.display);
        converter().convert(from.load(), to.image(), m_options);
        to.store();
    }

    // Both fields go to the converter in one call, together with their order inside the window,
    // and are stored only after it returns.
    void fieldsToFields()
    {
        DisplayArea from[] = {areaOfPart(m_source, 0, m_from.display), areaOfPart(m_source, 1, m_from.display)};
        const DisplayArea to[] = {areaOfPart(m_target, 0, m_to.display), areaOfPart(m_target, 1, m_to.display)};
        converter().convert(Picture{scanInWindow(m_from), {from[0].load(), from[1].load()}},
                            Picture{scanInWindow(m_to), {to[0].image(), to[1].image()}}, m_options);
        to[0].store();
        to[1].store();
    }

    void frameToField(unsigned part)
    {
        DisplayArea from = areaOfPart(m_source, 0, m_from.display);
        const DisplayArea to = areaOfPart(m_target, part, m_to.display);
        ImageView frame = from.load();
        Pixels::ScratchImage scaled;
        // Vertical scaling works on the whole frame, before its lines are split into fields. From
        // 1080 to 486 lines, the scaled frame has 486, of which this part then takes 243.
        if (m_from.display.height != m_to.display.height) {
            frame = scaled.reshape(to.image().layout, to.image().width, m_to.display.height);
            converter().convert(from.image(), frame, m_options);
        }
        converter().convert(Picture::woven(frame, scanInWindow(m_to)).parts[part], to.image(), m_options);
        to.store();
    }

private:
    static Pixels::Converter& converter()
    {
        thread_local Pixels::Converter converter;
        return converter;
    }

    Raster m_from, m_to;
    Picture m_source, m_target;
    Pixels::ConversionOptions m_options;
};

thread_local std::string lastFailure;

template <typename Steps>
LintuResult run(const void* source, const ImgHeader& sourceHeader, void* target, const ImgHeader& targetHeader,
                LintuQuality quality, Steps steps)
{
    // Cleared before the checks, so that a refusal does not show the text of an earlier call.
    lastFailure.clear();
    const auto from = rasterOf(sourceHeader);
    const auto to = rasterOf(targetHeader);
    if (!from)
        return LintuResult::InvalidSrcFormat;
    if (!to)
        return LintuResult::InvalidDstFormat;
    if (!LintuCanConvert(sourceHeader, targetHeader))
        return LintuResult::OperationNotSupported;
    if (!source || !target)
        return LintuResult::FrameBufferMisaligned;
    try {
        Conversion conversion(source, *from, target, *to, quality);
        steps(conversion);
        return LintuResult::Success;
    } catch (const std::runtime_error& failure) {
        lastFailure = failure.what();
        return LintuResult::OperationNotSupported;
    }
}

} // namespace

std::uint64_t ImgSize(const ImgHeader& header)
{
    const auto raster = rasterOf(header);
    return raster ? raster->stored.size() : 0;
}

bool LintuCanConvert(const ImgHeader& source, const ImgHeader& target)
{
    if (source.colorFamily != target.colorFamily || !rasterOf(source) || !rasterOf(target))
        return false;
    if (source.frameLayout == FrameLayout::SingleField)
        return target.frameLayout == FrameLayout::SingleField;
    return !hasTwoFields(source) || target.frameLayout != FrameLayout::FullFrame;
}

LintuResult LintuConvert(const void* source, const ImgHeader& sourceHeader, void* target, const ImgHeader& targetHeader,
                         LintuQuality quality)
{
    return run(source, sourceHeader, target, targetHeader, quality, [&](Conversion& conversion) {
        if (!hasTwoFields(targetHeader)) {
            // A single field is taken from the source field on the same lines. If the source has
            // its first field on even lines and the target asks for odd ones, that is the second.
            const bool wantsSecondField =
                hasTwoFields(sourceHeader) && sourceHeader.fieldOrder != targetHeader.fieldOrder;
            conversion.partToImage(wantsSecondField ? 1 : 0);
        } else if (hasTwoFields(sourceHeader)) {
            conversion.fieldsToFields();
        } else {
            conversion.frameToField(0);
            conversion.frameToField(1);
        }
    });
}

LintuResult LintuConvert(const void* source, const ImgHeader& sourceHeader, void* target, const ImgHeader& targetHeader,
                         LintuQuality quality, LintuRenderMode mode)
{
    if (sourceHeader.frameLayout != FrameLayout::FullFrame || !hasTwoFields(targetHeader)) {
        // This path does not reach run, which would otherwise clear the text.
        lastFailure.clear();
        return LintuResult::OperationNotSupported;
    }
    return run(source, sourceHeader, target, targetHeader, quality, [mode](Conversion& conversion) {
        // Parts count in time: with BottomFieldFirst, part 0 is the odd lines.
        conversion.frameToField(mode == LintuRenderMode::FirstField ? 0 : 1);
    });
}

const std::string& LintuFailure()
{
    return lastFailure;
}

} // namespace Lintu

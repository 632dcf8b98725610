/*
 * Moves pixels between layouts without scaling them or changing their colours. Everything meets in
 * rows of working samples, one row for each component with alpha last. LineAccess reaches those
 * rows on either side: it translates the stored sample type where needed and calls the templates
 * that interleave or separate packed groups. repack picks the shortest path, from plain copying to
 * a detour over one scratch line, and fillBlack gives it a single black line to repeat.
 */
#include "platform/Pixels/Packing.h"

#include "platform/Pixels/Vectorised.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace Pixels {
namespace {

static_assert(std::endian::native == std::endian::little, "Sample words are read in the machine's byte order.");

using Bytes = std::uint8_t*;
/// One row of each component, in the natural order with alpha last.
using Rows = std::array<Bytes, 4>;

/// The samples of one packed group, as `OrderTraits::components` spells them.
template <std::size_t N>
struct Group {
    char components[N];

    constexpr Group(const char (&text)[N]) { std::copy_n(text, N, components); }
    // N counts the literal's terminating null: "0102" has N = 5 and four samples.
    static constexpr std::size_t size() { return N - 1; }
    constexpr std::size_t component(std::size_t at) const { return components[at] - '0'; }
    /// How many samples before `end` belong to the component at `at`.
    constexpr std::size_t count(std::size_t at, std::size_t end) const
    {
        return std::count(components, components + end, components[at]);
    }
};

// Moves one sample between its place in a group and its place in the component's row. In "1020",
// at = 3 is component 0, the second of two in the group; for group 5 that means packed index 5 * 4
// + 3 = 23 and row index 5 * 2 + 1 = 11.
template <typename T, Group group, std::size_t at, bool toPacked>
void moveSample(Bytes packed, const Rows& rows, std::size_t groupIndex)
{
    constexpr std::size_t component = group.component(at);
    constexpr std::size_t perGroup = group.count(at, group.size());
    constexpr std::size_t rank = group.count(at, at);
    const std::size_t packedIndex = groupIndex * group.size() + at;
    const std::size_t rowIndex = groupIndex * perGroup + rank;
    if constexpr (toPacked)
        storeSample(packed, packedIndex, loadSample<T>(rows[component], rowIndex));
    else
        storeSample(rows[component], rowIndex, loadSample<T>(packed, packedIndex));
}

template <typename T, Group group, bool toPacked, std::size_t... at>
void moveGroups(Bytes packed, Rows rows, std::size_t groups, std::index_sequence<at...>)
{
#pragma GCC ivdep
    for (std::size_t i = 0; i < groups; ++i)
        (moveSample<T, group, at, toPacked>(packed, rows, i), ...);
}

template <typename T, Group group, bool toPacked>
void moveRow(Bytes packed, Rows rows, std::size_t groups)
{
    moveGroups<T, group, toPacked>(packed, rows, groups, std::make_index_sequence<group.size()>{});
}

template <typename T, bool toPacked>
void moveRowOfOrder(const OrderTraits& traits, Bytes packed, const Rows& rows, unsigned width)
{
    switch (traits.order) {
    // A group spans two pixels in these three orders, so width must be even; a last odd pixel
    // would not be moved.
    case Order::Yuyv: return vectorised<moveRow<T, "0102", toPacked>>(packed, rows, width / 2);
    case Order::Uyvy: return vectorised<moveRow<T, "1020", toPacked>>(packed, rows, width / 2);
    case Order::Uyavya: return vectorised<moveRow<T, "103203", toPacked>>(packed, rows, width / 2);
    default: break;
    }
    // The orders without subsampling differ only in which row goes where.
    Rows permuted{};
    // If components reads "2103", packed sample 0 belongs to component 2, and permuted[0] becomes
    // rows[2]. One loop for three samples and one for four then serve all these orders.
    for (std::size_t i = 0; i < traits.components.size(); ++i)
        permuted[i] = rows[traits.components[i] - '0'];
    if (traits.hasAlpha())
        vectorised<moveRow<T, "0123", toPacked>>(packed, permuted, width);
    else
        vectorised<moveRow<T, "012", toPacked>>(packed, permuted, width);
}

/// Interleaves or separates one row of samples of `sampleSize` bytes.
template <bool toPacked>
void moveRowOfSize(unsigned sampleSize, const OrderTraits& traits, Bytes packed, const Rows& rows, unsigned width)
{
    switch (sampleSize) {
    case 1: return moveRowOfOrder<std::uint8_t, toPacked>(traits, packed, rows, width);
    case 2: return moveRowOfOrder<std::uint16_t, toPacked>(traits, packed, rows, width);
    default: return moveRowOfOrder<std::uint32_t, toPacked>(traits, packed, rows, width);
    }
}

template <typename From, typename To, auto change>
void changeSamples(const std::uint8_t* from, Bytes to, std::size_t count)
{
#pragma GCC ivdep
    for (std::size_t i = 0; i < count; ++i)
        storeSample<To>(to, i, change(loadSample<From>(from, i)));
}

// For samples kept in the upper bits of a word. With bits = 6, 0xFFC0 becomes 0x3FF and shiftedUp
// turns it back; whatever was in the low six bits is lost.
template <unsigned bits>
std::uint16_t shiftedDown(std::uint16_t sample)
{
    return sample >> bits;
}

template <unsigned bits>
std::uint16_t shiftedUp(std::uint16_t sample)
{
    return static_cast<std::uint16_t>(sample << bits);
}

// This is 2 to the power 14, so 16 signed bits span -2 to just under 2.
constexpr float fixedPointOne = 16384;

float fromFixedPoint(std::int16_t sample)
{
    return sample / fixedPointOne;
}

// An input of 0.5 gives 8192 + 32768.5 = 40960.5, is cut to 40960 and returns 8192. An input of
// 3.0 gives 81920.5, is limited to 65535 and returns 32767.
std::int16_t toFixedPoint(float sample)
{
    // Moved to positive numbers, where truncation rounds; the order of the operands turns NaN into the lowest value.
    const float positive = std::min(65535.0f, std::max(0.0f, sample * fixedPointOne + 32768.5f));
    return static_cast<std::int16_t>(static_cast<int>(positive) - 32768);
}

// Each 32-bit word holds three samples of ten bits, the first in the lowest bits, and its top two
// bits are ignored. Sample 4 is in word 1, shifted by 10.
void unpackV210(const std::uint8_t* from, Bytes to, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        storeSample<std::uint16_t>(to, i, loadSample<std::uint32_t>(from, i / 3) >> (i % 3 * 10) & 0x3FF);
}

// Writes whole blocks of 96 samples, which are 32 words or 128 bytes, with zeros after the last
// sample. 100 samples are padded to 192 and fill 256 bytes, so the row must have room beyond its
// pixels.
void packV210(const std::uint8_t* from, Bytes to, std::size_t count)
{
    constexpr std::size_t samplesPerBlock = 96;
    const auto sample = [=](std::size_t i) { return i < count ? loadSample<std::uint16_t>(from, i) & 0x3FFu : 0u; };
    const std::size_t padded = (count + samplesPerBlock - 1) / samplesPerBlock * samplesPerBlock;
    for (std::size_t i = 0; i < padded; i += 3)
        storeSample<std::uint32_t>(to, i / 3, sample(i) | sample(i + 1) << 10 | sample(i + 2) << 20);
}

using SampleLoop = void (*)(const std::uint8_t* from, Bytes to, std::size_t count);

template <typename From, typename To, auto change>
constexpr SampleLoop loopOf = vectorised<changeSamples<From, To, change>, const std::uint8_t*, Bytes, std::size_t>;

/// How a type that is not computed with turns into its working type and back.
struct Translation {
    SampleType type;
    SampleLoop toWorking;
    SampleLoop fromWorking;
};

using U16 = std::uint16_t;
constexpr Translation translations[] = {
    {SampleType::High10, loopOf<U16, U16, shiftedDown<6>>, loopOf<U16, U16, shiftedUp<6>>},
    {SampleType::High12, loopOf<U16, U16, shiftedDown<4>>, loopOf<U16, U16, shiftedUp<4>>},
    {SampleType::Fixed2_14, loopOf<std::int16_t, float, fromFixedPoint>, loopOf<float, std::int16_t, toFixedPoint>},
    {SampleType::V210, unpackV210, packV210},
};

/// Reads and writes the lines of an image as rows of working samples.
class LineAccess {
public:
    explicit LineAccess(const ImageView& image)
        : m_image(image), m_traits(image.layout.traits()), m_working(image.layout.workingLayout())
    {
        for (const Translation& translation : translations)
            if (translation.type == image.layout.type)
                m_translation = &translation;
        if (m_translation && !m_traits.planar)
            m_interleaved.resize(packedSampleCount() * m_working.bytesPerSample());
    }

    /// Whether the image's own rows hold working samples, so that nothing needs to be done to reach them.
    bool isDirect() const { return m_traits.planar && !m_translation; }

    /// The stored rows of a planar image's line.
    Rows rows(unsigned y) const
    {
        Rows found{};
        for (unsigned plane = 0; plane < m_traits.components.size(); ++plane)
            found[m_traits.components[plane] - '0'] =
                m_image.planes[plane].row(isChroma(plane) ? y / m_traits.verticalSubsampling : y);
        return found;
    }

    void read(unsigned y, const Rows& to)
    {
        if (m_traits.planar)
            return transfer(y, rows(y), to, m_translation ? m_translation->toWorking : nullptr);
        Bytes packed = m_image.planes[0].row(y);
        // Translation comes before separation here and after interleaving in write, because the
        // templates that move samples expect the working type.
        if (m_translation) {
            m_translation->toWorking(packed, m_interleaved.data(), packedSampleCount());
            packed = m_interleaved.data();
        }
        moveRowOfSize<false>(m_working.bytesPerSample(), m_traits, packed, to, m_image.width);
    }

    void write(unsigned y, const Rows& from)
    {
        if (m_traits.planar)
            return transfer(y, from, rows(y), m_translation ? m_translation->fromWorking : nullptr);
        Bytes row = m_image.planes[0].row(y);
        Bytes packed = m_translation ? m_interleaved.data() : row;
        moveRowOfSize<true>(m_working.bytesPerSample(), m_traits, packed, from, m_image.width);
        if (m_translation)
            m_translation->fromWorking(packed, row, packedSampleCount());
    }

private:
    static bool isChroma(unsigned component) { return component == 1 || component == 2; }

    std::size_t packedSampleCount() const
    {
        return m_image.width / m_traits.horizontalSubsampling * m_traits.components.size();
    }

    void transfer(unsigned y, const Rows& from, const Rows& to, SampleLoop loop) const
    {
        for (unsigned component = 0; component < m_traits.components.size(); ++component) {
            // Lines that share chroma move it once, on the first of them; the later ones leave the
            // chroma rows as they are.
            if (isChroma(component) && y % m_traits.verticalSubsampling != 0)
                continue;
            const std::size_t bytes = m_working.rowBytes(m_image.width, component);
            if (loop)
                loop(from[component], to[component], bytes / m_working.bytesPerSample());
            else
                std::memcpy(to[component], from[component], bytes);
        }
    }

    // A reference, so the view must outlive this object.
    const ImageView& m_image;
    const OrderTraits& m_traits;
    const PixelLayout m_working;
    const Translation* m_translation = nullptr;
    std::vector<std::uint8_t> m_interleaved;
};

void copyPlanes(const ImageView& source, const ImageView& target)
{
    const PixelLayout layout = target.layout;
    for (unsigned plane = 0; plane < layout.planeCount(); ++plane) {
        const std::size_t bytes = layout.rowBytes(target.width, plane);
        // Goes row by row, since the strides may differ. A source stride of 0 repeats one line,
        // which fillBlack relies on when the layouts are equal.
        for (unsigned y = 0, rows = layout.rowCount(target.height, plane); y < rows; ++y)
            std::memcpy(target.planes[plane].row(y), source.planes[plane].row(y), bytes);
    }
}

/// The bits of black in one component of a working layout.
std::uint32_t blackSample(PixelLayout layout, unsigned component)
{
    constexpr std::uint32_t halfOne = 0x3C00;
    const bool alpha = component == 3;
    const ColorModel model = layout.traits().model;
    if (layout.type == SampleType::Float)
        return alpha ? std::bit_cast<std::uint32_t>(1.0f) : 0;
    if (layout.type == SampleType::Half)
        return alpha ? halfOne : 0;
    if (alpha)
        return (1u << layout.depth()) - 1;
    if (model == ColorModel::Xyz)
        return 0;
    // Video levels, scaled up from 8 bits. At a depth of 10, chroma is 128 << 2 = 512, and luma or
    // RGB is 16 << 2 = 64.
    return (model == ColorModel::Yuv && component != 0 ? 128u : 16u) << (layout.depth() - 8);
}

} // namespace

// Both images must agree in width and height, and in the size and subsampling of their working
// samples, since nothing here converts these.
void repack(const ImageView& source, const ImageView& target)
{
    if (source.layout == target.layout)
        return copyPlanes(source, target);

    LineAccess from(source);
    LineAccess to(target);
    // A side that already stores working rows lends them to the other, which saves the detour over
    // a scratch line.
    if (from.isDirect()) {
        for (unsigned y = 0; y < target.height; ++y)
            to.write(y, from.rows(y));
    } else if (to.isDirect()) {
        for (unsigned y = 0; y < target.height; ++y)
            from.read(y, to.rows(y));
    } else {
        ScratchImage storage;
        const ImageView line = storage.reshape(source.layout.workingLayout(), source.width, 1);
        // The pointers go into storage, not into the temporary LineAccess, so they stay valid
        // through the loop.
        const Rows rows = LineAccess(line).rows(0);
        for (unsigned y = 0; y < target.height; ++y) {
            from.read(y, rows);
            to.write(y, rows);
        }
    }
}

void fillBlack(const ImageView& image)
{
    // Callers may pass empty rectangles, as DisplayArea::store does for a window that touches the
    // picture's edges.
    if (image.width == 0 || image.height == 0)
        return;
    const PixelLayout working = image.layout.workingLayout();
    const unsigned sampleSize = working.bytesPerSample();
    ScratchImage storage;
    ImageView black = storage.reshape(working, image.width, 1);
    for (unsigned plane = 0; plane < working.planeCount(); ++plane) {
        const std::uint32_t sample = blackSample(working, plane);
        // On a little-endian machine the first bytes of the 32-bit value are its low ones, so the
        // same copy serves samples of one, two and four bytes.
        for (std::size_t at = 0, end = working.rowBytes(image.width, plane); at < end; at += sampleSize)
            std::memcpy(black.planes[plane].data + at, &sample, sampleSize);
        // With a stride of 0, row(y) is the same line for each y, so the full height set below
        // needs no more memory.
        black.planes[plane].stride = 0;
    }
    black.height = image.height;
    repack(black, image);
}

} // namespace Pixels

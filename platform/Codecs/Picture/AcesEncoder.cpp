/*
 * Builds one complete OpenEXR file for each picture. The constructor does once what is the same
 * for every picture: it builds the header with HeaderWriter and appends the table of line offsets.
 * encode then copies this head, writes the prefix of each line and lets the converter put the
 * samples straight into the output. All offsets rest on lines of equal size, which holds because
 * nothing is compressed.
 */
#include "platform/Codecs/Picture/PictureCoders.h"
#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/Pixels/Converter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

namespace codecs {
namespace {

using MXF::SDK::DataIO::ByteWriter;

/// The header of an OpenEXR file: a list of named, typed attributes, little-endian.
class HeaderWriter {
public:
    using Value = std::vector<std::uint8_t>;

    HeaderWriter() { m_bytes = words({magicNumber, fileVersion}); }

    // The size counts the value alone. A compression attribute takes 12 + 12 bytes of zero-ended
    // text, 4 of size and 1 of value.
    void add(std::string_view name, std::string_view type, const Value& value)
    {
        appendText(m_bytes, name);
        appendText(m_bytes, type);
        ByteWriter(m_bytes).writeLittleEndian(static_cast<std::uint32_t>(value.size())).bytes(value);
    }

    Value finish()
    {
        // An empty name ends the list of attributes. The bytes are moved out, so the writer is
        // spent afterwards.
        m_bytes.push_back(0);
        return std::move(m_bytes);
    }

    static Value words(std::initializer_list<std::uint32_t> numbers)
    {
        Value value;
        for (const std::uint32_t number : numbers)
            ByteWriter(value).writeLittleEndian(number);
        return value;
    }

    static Value floats(std::initializer_list<float> numbers)
    {
        Value value;
        for (const float number : numbers)
            ByteWriter(value).writeLittleEndian(std::bit_cast<std::uint32_t>(number));
        return value;
    }

    /// Channels of half floats without subsampling, one for each letter.
    static Value channels(std::string_view names)
    {
        constexpr std::uint32_t halfType = 1;
        Value value;
        for (const char& name : names) {
            appendText(value, {&name, 1});
            // The zero word covers the linearity flag and three reserved bytes; the ones are the
            // sampling steps. BGR thus takes 3 * (2 + 16) + 1 = 55 bytes.
            ByteWriter(value).bytes(words({halfType, 0, 1, 1}));
        }
        value.push_back(0);
        return value;
    }

private:
    static constexpr std::uint32_t magicNumber = 20000630;
    static constexpr std::uint32_t fileVersion = 2;

    static void appendText(Value& bytes, std::string_view text)
    {
        for (const char c : text)
            bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }

    Value m_bytes;
};

/// Writes each picture as an ACES container (SMPTE ST 2065-4): an OpenEXR file of uncompressed scan lines.
class AcesEncoder final : public PictureEncoder {
public:
    explicit AcesEncoder(const CodedPictureFormat& format)
        : m_image{format.sampling.codecLayout(), format.width, format.height},
          m_channelSize(m_image.layout.rowBytes(format.width, 0)),
          m_lineSize(linePrefixSize + m_channelSize * m_image.layout.planeCount()), m_head(header(format))
    {
        // Must be computed before the loop, which makes m_head grow by 8 bytes a line. A header of
        // 400 bytes and 1080 lines put the first line at 400 + 8640 = 9040.
        const std::uint64_t firstLine = m_head.size() + sizeof(std::uint64_t) * format.height;
        for (unsigned y = 0; y < format.height; ++y)
            ByteWriter(m_head).writeLittleEndian(firstLine + y * m_lineSize);
    }

    void encode(const Pixels::Picture& picture, std::uint64_t, UnitOutput& output) override
    {
        const MutableBytes unit = output.allocate(m_head.size() + m_image.height * m_lineSize);
        std::uint8_t* const lines = std::copy(m_head.begin(), m_head.end(), unit.data());
        for (std::uint32_t y = 0; y < m_image.height; ++y) {
            // The size leaves out the prefix itself: three channels of 3840 bytes give 11520,
            // while the lines lie 11528 bytes apart.
            const std::uint32_t prefix[] = {y, static_cast<std::uint32_t>(m_lineSize - linePrefixSize)};
            std::memcpy(lines + y * m_lineSize, prefix, linePrefixSize);
        }
        // A line holds its channels in the order of their names, which is the reverse of R, G, B, A.
        const unsigned planes = m_image.layout.planeCount();
        // With three planes, plane 0 (R) starts at 8 + 2 * m_channelSize and plane 2 (B) at 8. The
        // stride is a whole line, which skips the other channels and the next prefix.
        for (unsigned plane = 0; plane < planes; ++plane)
            m_image.planes[plane] = {lines + linePrefixSize + (planes - 1 - plane) * m_channelSize,
                                     static_cast<std::ptrdiff_t>(m_lineSize)};
        m_converter.convert(picture.parts[0], m_image);
        output.commit(unit.size());
    }

private:
    /// The line's number and its size.
    static constexpr std::size_t linePrefixSize = 8;

    static std::vector<std::uint8_t> header(const CodedPictureFormat& format)
    {
        using H = HeaderWriter;
        // Both corners are inclusive: 1920 by 1080 gives 0, 0, 1919, 1079.
        const H::Value window = H::words({0, 0, format.width - 1, format.height - 1});
        H header;
        header.add("acesImageContainerFlag", "int", H::words({1}));
        header.add("adoptedNeutral", "v2f", H::floats({0.32168f, 0.33767f}));
        header.add("channels", "chlist", H::channels(format.sampling.alpha ? "ABGR" : "BGR"));
        header.add("chromaticities", "chromaticities",
                   H::floats({0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.077f, 0.32168f, 0.33767f}));
        // An enumeration takes one byte, hence no words() here; 0 stands for no compression.
        header.add("compression", "compression", {0});
        header.add("dataWindow", "box2i", window);
        header.add("displayWindow", "box2i", window);
        header.add("lineOrder", "lineOrder", {0});
        header.add("pixelAspectRatio", "float", H::floats({1}));
        header.add("screenWindowCenter", "v2f", H::floats({0, 0}));
        header.add("screenWindowWidth", "float", H::floats({1}));
        return header.finish();
    }

    // Its plane pointers are set anew for each picture, so calls of encode on one object must not
    // overlap.
    Pixels::ImageView m_image;
    const std::size_t m_channelSize;
    const std::size_t m_lineSize;
    std::vector<std::uint8_t> m_head; ///< The header and the table of line offsets.
    Pixels::Converter m_converter;
};

} // namespace

PictureEncoder_ptr createAcesEncoder(const CodedPictureFormat& format, unsigned)
{
    return std::make_unique<AcesEncoder>(format);
}

} // namespace codecs

/*
 * Stores each picture as a header followed by its plain pixels, and reads such units back. The
 * encoder fills in the header once, from the format, and writes it in front of every converted
 * picture. The decoder takes nothing from outside: each unit's own header gives the layout of its
 * pixels. Both get that layout from the same function, so what one writes the other finds in the
 * same place.
 */
#include "platform/Codecs/Picture/PictureCoders.h"
#include "platform/MXF/Essence/QvxUncompressedHeader.h"
#include "platform/Pixels/Converter.h"

#include <limits>

namespace codecs {
namespace {

using MXF::SDK::GenericContainer::QvxUncompressed::FrameHeader;
using Pixels::ColorModel;
using Pixels::Order;
using Pixels::Scan;

// The scan is cast between the two enumerations in both directions, so the values for the field
// orders must agree.
static_assert(static_cast<int>(FrameHeader::Scan::TopFieldFirst) == static_cast<int>(Scan::TopFieldFirst) &&
              static_cast<int>(FrameHeader::Scan::BottomFieldFirst) == static_cast<int>(Scan::BottomFieldFirst));

Order storedOrder(const Sampling& sampling)
{
    if (sampling.model == ColorModel::Rgb)
        return sampling.alpha ? Order::Bgra : Order::Rgb;
    // 4:2:0 must be tested before 4:2:2, because it halves the chroma horizontally as well and
    // would pass the next test.
    if (sampling.vertical == 2)
        return sampling.alpha ? Order::Yuva420Planar : Order::Yuv420Planar;
    if (sampling.horizontal == 2)
        return sampling.alpha ? Order::Uyavya : Order::Uyvy;
    return sampling.alpha ? Order::Yuva : Order::Yuv;
}

// Describes the pixels behind a header. frameSize is not used here, so the encoder can call this
// before it knows the size.
Pixels::BufferFormat payloadOf(const FrameHeader& header)
{
    const Sampling sampling{header.colorModel == FrameHeader::ColorModel::Rgb ? ColorModel::Rgb : ColorModel::Yuv,
                            header.componentDepth,
                            header.horizontalSubsampling,
                            header.verticalSubsampling,
                            header.hasAlpha,
                            header.fixedPoint};
    return {
        {storedOrder(sampling), sampling.storedType()}, header.width, header.height, static_cast<Scan>(header.scan)};
}

class QvxUncompressedDecoder final : public PictureDecoder {
public:
    void decode(Bytes unit, PictureSink& sink) override
    {
        const auto header = FrameHeader::parse(unit);
        if (!header)
            throw CodecError("An edit unit does not start with a Qvx uncompressed header.");
        Pixels::BufferFormat payload = payloadOf(*header);
        // The size in the header must be exactly that of header and pixels. The unit may be
        // longer, and what follows the frame is ignored, but a shorter one would be read past its
        // end.
        if (!payload.isValid() || header->frameSize != FrameHeader::size + payload.size() ||
            unit.size() < header->frameSize)
            throw CodecError("A Qvx uncompressed frame does not have the size that its header describes.");
        // With the size checked, the rows are handed on as one progressive picture, whatever scan
        // the header names, so that parts[0] covers the whole frame and not one field.
        payload.scan = Scan::Progressive;
        sink.frame(payload.view(unit.data() + FrameHeader::size).parts[0]);
    }
};

class QvxUncompressedEncoder final : public PictureEncoder {
public:
    explicit QvxUncompressedEncoder(const CodedPictureFormat& format)
    {
        const Sampling& sampling = format.sampling;
        // The frame size starts as 0 and is set below, once the rest of the header can be used to
        // calculate it.
        m_header = {0,
                    format.width,
                    format.height,
                    sampling.model == ColorModel::Rgb ? FrameHeader::ColorModel::Rgb : FrameHeader::ColorModel::Yuv,
                    static_cast<std::uint8_t>(sampling.depth),
                    static_cast<std::uint8_t>(sampling.horizontal),
                    static_cast<std::uint8_t>(sampling.vertical),
                    sampling.alpha,
                    sampling.fixedPoint,
                    static_cast<FrameHeader::Scan>(format.scanOfUnit())};
        const std::size_t size = FrameHeader::size + payloadOf(m_header).size();
        // The header holds the size in 32 bits, so a larger one would be cut off by the cast.
        if (size > std::numeric_limits<std::uint32_t>::max())
            throw CodecError("A Qvx uncompressed frame cannot have 4 GiB.");
        m_header.frameSize = static_cast<std::uint32_t>(size);
    }

    void encode(const Pixels::Picture& picture, std::uint64_t, UnitOutput& output) override
    {
        // The unit is allocated at its full size, so that the converter writes the pixels directly
        // to their place behind the header. It is committed only when both are complete.
        const MutableBytes unit = output.allocate(m_header.frameSize);
        m_header.write(unit.first<FrameHeader::size>());
        m_converter.convert(picture, payloadOf(m_header).view(unit.data() + FrameHeader::size));
        output.commit(m_header.frameSize);
    }

private:
    FrameHeader m_header;
    Pixels::Converter m_converter;
};

} // namespace

PictureDecoder_ptr createQvxUncompressedDecoder(const CodedPictureFormat&, unsigned)
{
    // The format is not needed, since every unit describes itself.
    return std::make_unique<QvxUncompressedDecoder>();
}

PictureEncoder_ptr createQvxUncompressedEncoder(const CodedPictureFormat& format, unsigned)
{
    return std::make_unique<QvxUncompressedEncoder>(format);
}

} // namespace codecs

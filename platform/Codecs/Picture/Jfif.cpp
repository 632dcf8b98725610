/*
 * Decodes and encodes pictures as JPEG images through TurboJPEG, with one image for a whole frame
 * or one for each of two fields, back to back in a unit. The decoder reads the first image, looks
 * for a second one only if the format has two fields, and passes views of its own buffers to the
 * sink. The encoder converts each part of a picture to planar samples, compresses it within its
 * share of the frame's bytes and collects the images in one unit. Both keep a TurboJPEG handle and
 * buffers from picture to picture, and the encoder its quality as well, so one object must not
 * serve two threads at once.
 */
#include "platform/Codecs/Picture/PictureCoders.h"
#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/Pixels/Converter.h"

#include "platform/Codecs/Picture/ImageLibraries.h"

#include <algorithm>
#include <array>
#include <vector>

namespace codecs {
namespace {

using Pixels::ImageView;
using Pixels::Order;

class TurboJpeg {
public:
    // The handle is owned before it is tested. That is harmless for null, because a unique_ptr
    // does not call its deleter on a null pointer when the throw unwinds it.
    explicit TurboJpeg(tjhandle handle) : m_handle(handle, turboJpeg().tjDestroy)
    {
        if (!handle)
            throw CodecError("libjpeg-turbo cannot be started.");
    }

    // Lets the object stand where the library expects a handle; ownership stays here.
    operator tjhandle() const { return m_handle.get(); }

    /// A warning counts as a failure: it means that damage was covered up.
    void check(int result) const
    {
        if (result != 0)
            throw CodecError(std::string("JPEG coding failed: ") + turboJpeg().tjGetErrorStr2(m_handle.get()));
    }

private:
    std::unique_ptr<void, int (*)(tjhandle)> m_handle;
};

// The library takes strides as int. Callers use data() of the returned temporary, which lives
// until the end of the full expression and so for the whole library call.
std::array<int, 3> stridesOf(const ImageView& image)
{
    return {static_cast<int>(image.planes[0].stride), static_cast<int>(image.planes[1].stride),
            static_cast<int>(image.planes[2].stride)};
}

// The bytes from the first FF-code pair on, or an empty range if there is none. Searching an empty
// range gives an empty range again, so calls can be nested without a test between them.
Bytes fromMarker(Bytes bytes, std::uint8_t code)
{
    const std::uint8_t marker[] = {0xFF, code};
    return {std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker)), bytes.end()};
}

/// What follows the first image of a unit, from the next image on; empty if there is no other.
Bytes secondImageOf(Bytes unit)
{
    constexpr std::uint8_t startOfImage = 0xD8, endOfImage = 0xD9, startOfScan = 0xDA;
    // Tables and comments can hold any bytes, so the search for the end starts at the scan.
    MXF::SDK::DataIO::ByteReader reader(unit);
    // Passes the two bytes of the start marker, which has no length field.
    reader.skip(2);
    for (std::uint8_t code = 0; code != startOfScan;) {
        // Takes the marker's leading 0xFF and any further 0xFF used as fill before the code.
        do
            code = reader.u8();
        while (code == 0xFF);
        // A segment's length counts its own two bytes: after FF DB 00 43, which says 67, another
        // 65 bytes are skipped. The scan header is skipped in the same way before the loop ends,
        // which leaves the reader at the coded data.
        reader.skip(reader.u16() - 2u);
    }
    // In coded data a 0xFF is followed by a stuffed zero or a restart code, so the first FF D9 is
    // the real end. Padding between the images is passed over by the second search.
    return fromMarker(fromMarker(reader.rest(), endOfImage), startOfImage);
}

class JfifDecoder final : public PictureDecoder {
public:
    explicit JfifDecoder(const CodedPictureFormat& format) : m_twoFields(format.hasTwoFields()) {}

    void decode(Bytes unit, PictureSink& sink) override
    {
        // Gets the whole unit, as the library stops at the end of the first image. Each field has
        // its own buffer because both views must be valid when the sink receives them.
        const ImageView first = decodeImage(unit, m_images[0]);
        const Bytes second = m_twoFields ? secondImageOf(unit) : Bytes();
        if (second.empty())
            sink.frame(first);
        else
            sink.fields(first, decodeImage(second, m_images[1]));
    }

private:
    // Greyscale and other samplings have no planar order here and are refused.
    static Order orderOf(int subsampling)
    {
        switch (subsampling) {
        case TJSAMP_411: return Order::Yuv411Planar;
        case TJSAMP_420: return Order::Yuv420Planar;
        case TJSAMP_422: return Order::Yuv422Planar;
        case TJSAMP_444: return Order::Yuv444Planar;
        default: throw CodecError("The sampling of a JPEG image is not supported.");
        }
    }

    ImageView decodeImage(Bytes bytes, Pixels::ScratchImage& storage)
    {
        constexpr int maxSide = 8192;
        int width = 0, height = 0, subsampling = -1, colorSpace = 0;
        m_jpeg.check(turboJpeg().tjDecompressHeader3(m_jpeg, bytes.data(), bytes.size(), &width, &height, &subsampling,
                                                     &colorSpace));
        // Tested before the reshape, so that a damaged header cannot ask for a huge buffer.
        if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
            throw CodecError("A JPEG image has no plausible size.");
        // The library writes whole chroma samples, and the luma that goes with them.
        const ImageView padded =
            storage.reshape({orderOf(subsampling), Pixels::SampleType::Byte}, (width + 3) & ~3, (height + 1) & ~1);
        std::uint8_t* planes[] = {padded.planes[0].data, padded.planes[1].data, padded.planes[2].data};
        m_jpeg.check(turboJpeg().tjDecompressToYUVPlanes(
            m_jpeg, bytes.data(), bytes.size(), planes, width, stridesOf(padded).data(), height,
            TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS));
        return padded.window(0, 0, width, height);
    }

    const bool m_twoFields;
    TurboJpeg m_jpeg{turboJpeg().tjInitDecompress()};
    std::array<Pixels::ScratchImage, 2> m_images;
};

/// One baseline image for each field, at the best quality that keeps to the bit rate.
class JfifEncoder final : public PictureEncoder {
public:
    explicit JfifEncoder(const CodedPictureFormat& format)
        : m_layout(format.sampling.codecLayout()), m_frameBudget(format.bytesPerFrame())
    {
    }

    void encode(const Pixels::Picture& picture, std::uint64_t, UnitOutput& output) override
    {
        m_unit.clear();
        for (unsigned part = 0; part < picture.partCount(); ++part) {
            const ImageView& source = picture.parts[part];
            const ImageView image = m_image.reshape(m_layout, source.width, source.height);
            m_converter.convert(source, image);
            // The budget is shared equally: with two fields, each gets half of the frame's bytes.
            // The result points into m_coded, which the next part overwrites, so it is appended
            // straight away.
            const Bytes coded = compressWithin(image, m_frameBudget / picture.partCount());
            m_unit.insert(m_unit.end(), coded.begin(), coded.end());
        }
        output.write(m_unit);
    }

private:
    static constexpr int minQuality = 5;
    static constexpr int maxQuality = 95;

    /// Starts from the quality of the image before, which seldom needs more than a second try.
    Bytes compressWithin(const ImageView& image, std::size_t budget)
    {
        Bytes coded = compress(image);
        while (coded.size() > budget && m_quality > minQuality) {
            // The step grows with the excess: 200,000 bytes against a budget of 100,000 give 1 +
            // 10, so quality 95 falls to 84. The 1 makes sure that a tiny excess still lowers the
            // quality and the loop ends, at minQuality at the latest.
            const int step = 1 + static_cast<int>(20 * (coded.size() - budget) / coded.size());
            m_quality = std::max(minQuality, m_quality - step);
            coded = compress(image);
        }
        // Raises the quality for the next image only. Half of the budget unused adds 10; less than
        // a twentieth unused adds 0, which keeps the quality steady near the limit. The test also
        // keeps the unsigned difference from wrapping.
        if (coded.size() < budget)
            m_quality = std::min(maxQuality, m_quality + static_cast<int>(20 * (budget - coded.size()) / budget));
        return coded;
    }

    Bytes compress(const ImageView& image)
    {
        const int width = static_cast<int>(image.width);
        const int height = static_cast<int>(image.height);
        const std::uint8_t* planes[] = {image.planes[0].data, image.planes[1].data, image.planes[2].data};
        // The worst case for this size. TJFLAG_NOREALLOC makes the library write into this buffer
        // and not replace it, so the buffer must be this large. The call then sets size to the
        // bytes actually used.
        unsigned long size = turboJpeg().tjBufSize(width, height, TJSAMP_422);
        std::uint8_t* coded = m_coded.reserve(size);
        // The planes are read as 8-bit 4:2:2 whatever m_layout says, so the format must describe
        // just that.
        m_jpeg.check(turboJpeg().tjCompressFromYUVPlanes(m_jpeg, planes, width, stridesOf(image).data(), height,
                                                         TJSAMP_422, &coded, &size, m_quality,
                                                         TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC));
        return {coded, size};
    }

    const Pixels::PixelLayout m_layout;
    const std::size_t m_frameBudget;
    int m_quality = maxQuality;
    TurboJpeg m_jpeg{turboJpeg().tjInitCompress()};
    Pixels::Converter m_converter;
    Pixels::ScratchImage m_image;
    Pixels::AlignedMemory m_coded;
    std::vector<std::uint8_t> m_unit;
};

} // namespace

PictureDecoder_ptr createJfifDecoder(const CodedPictureFormat& format, unsigned)
{
    return std::make_unique<JfifDecoder>(format);
}

PictureEncoder_ptr createJfifEncoder(const CodedPictureFormat& format, unsigned)
{
    return std::make_unique<JfifEncoder>(format);
}

} // namespace codecs

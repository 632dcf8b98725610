/*
 * Decodes units of one or two JPEG 2000 codestreams with OpenJPEG and passes the result to a sink
 * as a frame or as two fields. A unit is split at the second codestream, if the format has two
 * fields. Each part is then read through MemoryInput: the header first, from which the pixel
 * layout is chosen and checked, then the samples, which are narrowed from OpenJPEG's 32-bit
 * integers into the decoder's own buffers. A new codec, stream and image serve each codestream, so
 * only the two buffers outlast a call, and the views given to the sink point into them.
 */
#include "platform/Codecs/Picture/OpenJpeg.h"
#include "platform/Codecs/Picture/PictureCoders.h"
#include "platform/Pixels/Vectorised.h"

#include <algorithm>
#include <array>

namespace codecs {
namespace {

using Pixels::ImageView;

/// Lets OpenJPEG read bytes in memory.
class MemoryInput {
public:
    // The stream keeps the address of this object for its callbacks, so the object must stay in
    // place while the stream is in use. The null argument means that OpenJPEG has nothing to free
    // when the stream goes.
    explicit MemoryInput(Bytes bytes)
        : m_bytes(bytes), m_stream(openJpeg().opj_stream_default_create(true), openJpeg().opj_stream_destroy)
    {
        if (!m_stream)
            throw std::bad_alloc();
        openJpeg().opj_stream_set_user_data(*this, this, nullptr);
        // OpenJPEG works out from this length how many bytes are left, and holds the lengths of
        // tile parts against it.
        openJpeg().opj_stream_set_user_data_length(*this, bytes.size());
        openJpeg().opj_stream_set_read_function(*this, read);
        openJpeg().opj_stream_set_skip_function(*this, skip);
        openJpeg().opj_stream_set_seek_function(*this, seek);
    }

    operator opj_stream_t*() const { return m_stream.get(); }

private:
    static OPJ_SIZE_T read(void* target, OPJ_SIZE_T count, void* self)
    {
        MemoryInput& input = *static_cast<MemoryInput*>(self);
        // m_position never exceeds the size, as read stops at the end and seek refuses to go past
        // it, so the subtraction cannot wrap.
        count = std::min(count, input.m_bytes.size() - input.m_position);
        std::copy_n(input.m_bytes.data() + input.m_position, count, static_cast<std::uint8_t*>(target));
        input.m_position += count;
        // OpenJPEG takes -1, not 0, as the end of the stream.
        return count != 0 ? count : static_cast<OPJ_SIZE_T>(-1);
    }

    static OPJ_BOOL seek(OPJ_OFF_T position, void* self)
    {
        MemoryInput& input = *static_cast<MemoryInput*>(self);
        // The position just behind the last byte is allowed; the next read then reports the end.
        if (position < 0 || static_cast<std::size_t>(position) > input.m_bytes.size())
            return false;
        input.m_position = static_cast<std::size_t>(position);
        return true;
    }

    // Returns the count on success, as OpenJPEG expects, or -1 with the position unchanged if the
    // target lies outside the bytes.
    static OPJ_OFF_T skip(OPJ_OFF_T count, void* self)
    {
        return seek(static_cast<OPJ_OFF_T>(static_cast<MemoryInput*>(self)->m_position) + count, self) ? count : -1;
    }

    const Bytes m_bytes;
    std::size_t m_position = 0;
    OpenJpegStream m_stream;
};

/// The second field's codestream; empty if the unit holds one only. Coded data never hold the end marker.
Bytes secondCodestreamOf(Bytes unit)
{
    constexpr std::uint8_t end[] = {0xFF, 0xD9};
    // The start marker is sought together with the size marker that must follow it, since four
    // bytes are less likely than two to turn up by chance.
    constexpr std::uint8_t start[] = {0xFF, 0x4F, 0xFF, 0x51};
    // Without an end marker this is unit.end(), the second search has nothing to look through, and
    // the result is empty.
    const auto firstEnd = std::search(unit.begin(), unit.end(), std::begin(end), std::end(end));
    return {std::search(firstEnd, unit.end(), std::begin(start), std::end(start)), unit.end()};
}

// The offset moves signed samples to start at 0 and the shift raises them to the layout's depth:
// an unsigned 8-bit 128 in a 10-bit layout becomes 128 << 2 = 512. The sum is made unsigned before
// it is shifted.
template <typename Sample>
void narrowRow(const OPJ_INT32* from, std::uint8_t* to, std::size_t count, int offset, unsigned shift)
{
    for (std::size_t x = 0; x < count; ++x)
        Pixels::storeSample(to, x, static_cast<Sample>(static_cast<unsigned>(from[x] + offset) << shift));
}

class Jpeg2000Decoder final : public PictureDecoder {
public:
    explicit Jpeg2000Decoder(const CodedPictureFormat& format) : m_format(format) {}

    void decode(Bytes unit, PictureSink& sink) override
    {
        // A file of the JP2 format, whose boxes wrap a codestream, is what some writers give in its place.
        constexpr std::uint8_t jp2Signature[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
        if (unit.size() >= std::size(jp2Signature) &&
            std::equal(std::begin(jp2Signature), std::end(jp2Signature), unit.begin()))
            throw CodecError("A picture is a JP2 file, whose boxes wrap its codestream, where MXF carries bare "
                             "codestreams: such pictures are not read.");
        const Bytes second = m_format.hasTwoFields() ? secondCodestreamOf(unit) : Bytes();
        // The first codestream gets all that precedes the second, padding included.
        const ImageView first = decodeCodestream(unit.first(unit.size() - second.size()), m_images[0]);
        if (second.empty())
            sink.frame(first);
        else
            sink.fields(first, decodeCodestream(second, m_images[1]));
    }

private:
    ImageView decodeCodestream(Bytes bytes, Pixels::ScratchImage& storage) const
    {
        const OpenJpegCodec codec(openJpeg().opj_create_decompress(OPJ_CODEC_J2K));
        opj_dparameters_t parameters;
        openJpeg().opj_set_default_decoder_parameters(&parameters);
        // Strict mode makes a truncated codestream fail, where OpenJPEG would otherwise return a
        // partly decoded picture.
        codec.check(openJpeg().opj_setup_decoder(codec, &parameters) &&
                    openJpeg().opj_decoder_set_strict_mode(codec, true));

        const MemoryInput input(bytes);
        opj_image_t* described = nullptr;
        const bool hasHeader = openJpeg().opj_read_header(input, codec, &described);
        // The image is owned before the result is checked, so it is also freed when the check
        // throws.
        const OpenJpegImage image(described, openJpeg().opj_image_destroy);
        codec.check(hasHeader);
        const Pixels::PixelLayout layout = layoutOf(*image);
        codec.check(openJpeg().opj_decode(codec, input, image.get()) && openJpeg().opj_end_decompress(codec, input));

        // The size comes from the codestream, not from the format. The samples must be copied,
        // because the image is freed on return.
        const ImageView view = storage.reshape(layout, image->comps[0].w, image->comps[0].h);
        for (unsigned plane = 0; plane < layout.planeCount(); ++plane)
            copyComponent(image->comps[plane], view, plane);
        return view;
    }

    /// Checked before any memory is taken for the pixels. A codestream does not say what its components are.
    Pixels::PixelLayout layoutOf(const opj_image_t& image) const
    {
        constexpr unsigned slack = 64;
        // For a format of 1920x1080 this accepts up to 3904x1144. Three components are the least
        // that the layout and the encoder's counterpart need, and 16 bits the most that a narrowed
        // sample can hold.
        if (image.numcomps < 3 || image.comps[0].prec > 16 || image.x1 - image.x0 > 2 * m_format.width + slack ||
            image.y1 - image.y0 > m_format.height + slack)
            throw CodecError("A JPEG 2000 codestream does not hold the described picture.");
        const opj_image_comp_t& chroma = image.comps[1];
        const bool subsampled = chroma.dx != 1 || chroma.dy != 1;
        // Subsampled chroma can only be YUV; otherwise the format decides between YUV and other
        // models. A fourth component counts as alpha only if the format announces alpha, and is
        // left out otherwise.
        return Sampling{subsampled ? Pixels::ColorModel::Yuv : m_format.sampling.model, image.comps[0].prec, chroma.dx,
                        chroma.dy, image.numcomps > 3 && m_format.sampling.alpha}
            .codecLayout();
    }

    static void copyComponent(const opj_image_comp_t& component, const ImageView& view, unsigned plane)
    {
        const Pixels::PixelLayout layout = view.layout;
        // Makes sure that the copy stays inside both buffers: in a 4:2:2 picture 1920 samples wide
        // with two bytes a sample, a chroma row has 1920 bytes, so the component must be 960 wide.
        // The precision test keeps the shift below from wrapping.
        if (!component.data || component.prec > layout.depth() || component.h != layout.rowCount(view.height, plane) ||
            component.w != layout.rowBytes(view.width, plane) / layout.bytesPerSample())
            throw CodecError("The components of a JPEG 2000 codestream do not belong together.");
        // Half of the range: 512 for signed 10-bit samples, which maps -512 to 0 and 511 to 1023.
        const int offset = component.sgnd ? 1 << (component.prec - 1) : 0;
        const auto narrow = layout.bytesPerSample() == 1 ? narrowRow<std::uint8_t> : narrowRow<std::uint16_t>;
        for (unsigned y = 0; y < component.h; ++y)
            narrow(component.data + std::size_t{y} * component.w, view.planes[plane].row(y), component.w, offset,
                   layout.depth() - component.prec);
    }

    const CodedPictureFormat m_format;
    std::array<Pixels::ScratchImage, 2> m_images;
};

} // namespace

PictureDecoder_ptr createJpeg2000Decoder(const CodedPictureFormat& format, unsigned)
{
    return std::make_unique<Jpeg2000Decoder>(format);
}

} // namespace codecs

/*
 * Encodes pictures as JPEG 2000 with OpenJPEG, one codestream for each part of the picture, all
 * gathered in one unit. A part is converted to planar 16-bit samples, widened to the 32-bit
 * integers that OpenJPEG works on, and compressed within its share of the frame's bytes, under
 * settings that depend on the variant and on whether the picture is wider than 2048. MemoryOutput
 * appends the codestream to the unit, so the second field lands directly behind the first. The
 * unit and the planar buffer are reused from picture to picture, so calls on one encoder must not
 * overlap.
 */
#include "platform/Codecs/Picture/OpenJpeg.h"
#include "platform/Codecs/Picture/PictureCoders.h"
#include "platform/Pixels/Converter.h"
#include "platform/Pixels/Vectorised.h"

#include <algorithm>
#include <vector>

namespace codecs {
namespace {

using Pixels::ImageView;

/// Lets OpenJPEG write a codestream, whose tile lengths it goes back to fill in, behind the bytes of a vector.
class MemoryOutput {
public:
    // The vector's size at this moment becomes position 0 of the stream. m_start is declared
    // before m_position and so is already set when m_position copies it.
    explicit MemoryOutput(std::vector<std::uint8_t>& bytes)
        : m_bytes(bytes), m_start(bytes.size()), m_position(m_start),
          m_stream(openJpeg().opj_stream_default_create(false), openJpeg().opj_stream_destroy)
    {
        if (!m_stream)
            throw std::bad_alloc();
        openJpeg().opj_stream_set_user_data(*this, this, nullptr);
        openJpeg().opj_stream_set_write_function(*this, write);
        openJpeg().opj_stream_set_seek_function(*this, seek);
    }

    operator opj_stream_t*() const { return m_stream.get(); }

private:
    // An exception must not pass through the C code of OpenJPEG, so a failed allocation is
    // reported as -1, which makes the encoding fail and check throw.
    static OPJ_SIZE_T write(void* source, OPJ_SIZE_T count, void* self) noexcept
    {
        MemoryOutput& output = *static_cast<MemoryOutput*>(self);
        try {
            // Grows the vector but never shrinks it: after a seek back to fill in a length, 4
            // bytes at position 10 of 1000 leave the size at 1000. The data pointer is fetched
            // only afterwards, as the resize may move the bytes.
            output.m_bytes.resize(std::max(output.m_bytes.size(), output.m_position + count));
        } catch (const std::exception&) {
            return static_cast<OPJ_SIZE_T>(-1);
        }
        std::copy_n(static_cast<const std::uint8_t*>(source), count, output.m_bytes.data() + output.m_position);
        output.m_position += count;
        return count;
    }

    static OPJ_BOOL seek(OPJ_OFF_T position, void* self)
    {
        MemoryOutput& output = *static_cast<MemoryOutput*>(self);
        // OpenJPEG counts from the start of its own codestream: if the first field took 500,000
        // bytes, a seek to 12 in the second goes to 500,012.
        output.m_position = output.m_start + static_cast<std::size_t>(position);
        return true;
    }

    std::vector<std::uint8_t>& m_bytes;
    const std::size_t m_start;
    std::size_t m_position;
    OpenJpegStream m_stream;
};

/// The main level and sub-level of an IMF profile: those of the coding labels, or higher where the sample rate asks.
unsigned imfLevels(const CodedPictureFormat& format)
{
    // Indexed by main level: the highest sample rate of each, in millions a second.
    constexpr double maxMegasamples[] = {0, 65, 130, 195, 260, 520, 1200, 2400, 4800, 9600, 19200, 38400};
    // Luma plus two chroma samples: 3 a pixel for 4:4:4, 2 for 4:2:2.
    const double samplesPerPixel = 1 + 2.0 / format.sampling.horizontal;
    const double megasamples = samplesPerPixel * format.width * format.height * format.rate.toDouble() / 1e6;
    const bool is4k = format.width > 2048;
    unsigned mainLevel = is4k ? 6 : 4;
    unsigned subLevel = is4k ? 3 : 2;
    // 3840x2160 in 4:2:2 at 60 frames makes 995 million samples and stays at main level 6,
    // sub-level 3, which returns 0x36. In 4:4:4 it makes 1493 million, above the 1200 of level 6,
    // and moves to 7 and 4, or 0x47. The last entry ends the climb.
    for (; mainLevel + 1 < std::size(maxMegasamples) && megasamples > maxMegasamples[mainLevel]; ++mainLevel)
        ++subLevel;
    return subLevel << 4 | mainLevel;
}

/// Irreversible codestreams of one tile and one layer, one for each field.
class Jpeg2000Encoder final : public PictureEncoder {
public:
    explicit Jpeg2000Encoder(const CodedPictureFormat& format)
        : m_format(format), m_layout(format.sampling.codecLayout())
    {
    }

    void encode(const Pixels::Picture& picture, std::uint64_t, UnitOutput& output) override
    {
        m_unit.clear();
        for (unsigned part = 0; part < picture.partCount(); ++part) {
            const ImageView planar = m_planar.reshape(m_layout, picture.parts[part].width, picture.parts[part].height);
            m_converter.convert(picture.parts[part], planar);
            // The temporary image lives until the call returns. It holds copies of the samples, so
            // m_planar is free for the next part.
            appendCodestream(*widened(planar), m_format.bytesPerFrame() / picture.partCount());
        }
        output.write(m_unit);
    }

private:
    OpenJpegImage widened(const ImageView& planar) const
    {
        opj_image_cmptparm_t components[3] = {};
        for (unsigned c = 0; c < 3; ++c) {
            components[c].dx = c == 0 ? 1 : m_format.sampling.horizontal;
            // Chroma is subsampled across only, so the layout must have chroma planes of full
            // height.
            components[c].dy = 1;
            components[c].w = planar.width / components[c].dx;
            components[c].h = planar.height;
            components[c].prec = m_format.sampling.depth;
        }
        OpenJpegImage image(openJpeg().opj_image_create(3, components, OPJ_CLRSPC_UNSPECIFIED),
                            openJpeg().opj_image_destroy);
        if (!image)
            throw std::bad_alloc();
        // Sets the extent of the reference grid, which opj_image_create does not derive from the
        // components.
        image->x1 = planar.width;
        image->y1 = planar.height;
        for (unsigned c = 0; c < 3; ++c) {
            OPJ_INT32* samples = image->comps[c].data;
            // Reads row by row because the planes may have padding, while OpenJPEG's samples are
            // packed.
            for (unsigned y = 0; y < planar.height; ++y)
                for (unsigned x = 0; x < components[c].w; ++x)
                    *samples++ = Pixels::loadSample<std::uint16_t>(planar.planes[c].row(y), x);
        }
        return image;
    }

    opj_cparameters_t parameters(std::size_t budget) const
    {
        // OpenJPEG overshoots its limits by a few bytes.
        constexpr std::size_t margin = 256;
        const bool is4k = m_format.width > 2048;
        opj_cparameters_t settings;
        openJpeg().opj_set_default_encoder_parameters(&settings);
        settings.irreversible = 1;
        settings.tcp_numlayers = 1;
        settings.cp_disto_alloc = 1;
        // The colour transform needs three components of equal size. YUV has its colour difference
        // split off already, and its chroma may be narrower.
        settings.tcp_mct = m_format.sampling.model != Pixels::ColorModel::Yuv;
        // The difference is unsigned, so the budget must be larger than the margin.
        settings.max_cs_size = settings.max_comp_size = static_cast<int>(budget - margin);
        if (m_format.variant == Variant::Cinema) {
            settings.rsiz = is4k ? OPJ_PROFILE_CINEMA_4K : OPJ_PROFILE_CINEMA_2K;
            settings.numresolution = is4k ? 7 : 6;
            // A single component may take four fifths of the codestream: a budget of 1,302,083
            // bytes gives 1,041,666, less the margin 1,041,410. The 4K profile gets one more
            // resolution, so that dropping the highest leaves a 2K picture with the usual six.
            settings.max_comp_size = static_cast<int>(budget * 4 / 5 - margin);
        } else if (m_format.variant == Variant::Imf) {
            // The levels fill the low byte beneath the profile's number.
            settings.rsiz =
                static_cast<OPJ_UINT16>((is4k ? OPJ_PROFILE_IMF_4K : OPJ_PROFILE_IMF_2K) | imfLevels(m_format));
        }
        return settings;
    }

    void appendCodestream(opj_image_t& image, std::size_t budget)
    {
        opj_cparameters_t settings = parameters(budget);
        const OpenJpegCodec codec(openJpeg().opj_create_compress(OPJ_CODEC_J2K));
        codec.check(openJpeg().opj_setup_encoder(codec, &settings, &image));
        // Created after the set-up and bound to the current end of m_unit. If a step fails, the
        // partial bytes stay there until the next encode clears them.
        const MemoryOutput stream(m_unit);
        codec.check(openJpeg().opj_start_compress(codec, &image, stream) && openJpeg().opj_encode(codec, stream) &&
                    openJpeg().opj_end_compress(codec, stream));
    }

    const CodedPictureFormat m_format;
    const Pixels::PixelLayout m_layout;
    Pixels::Converter m_converter;
    Pixels::ScratchImage m_planar;
    std::vector<std::uint8_t> m_unit;
};

} // namespace

// The thread count is not used.
PictureEncoder_ptr createJpeg2000Encoder(const CodedPictureFormat& format, unsigned)
{
    return std::make_unique<Jpeg2000Encoder>(format);
}

} // namespace codecs

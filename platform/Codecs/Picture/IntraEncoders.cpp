// DV, VC-3 and ProRes: the encoders of libavcodec that need little more than their settings.

#include "platform/Codecs/Picture/LibavPictures.h"

#include <algorithm>

namespace codecs {
namespace {

/// ST 370 codes HD on a raster that is narrower than the picture.
CodedPictureFormat withDvRaster(CodedPictureFormat format)
{
    if (format.height == 720)
        format.width = 960;
    else if (format.height == 1080)
        format.width = format.roundedRate() == 25 ? 1440 : 1280;
    return format;
}

class DvEncoder final : public LibavPictureEncoder {
public:
    DvEncoder(const CodedPictureFormat& format, unsigned threads)
        : LibavPictureEncoder(LibavCodec::Dv, withDvRaster(format), threads), m_iec(format.variant == Variant::Iec)
    {
        setDisplayAspectRatio(format.height >= 720 ? AVRational{16, 9} : AVRational{4, 3});
        open({});
    }

private:
    void emit(Bytes packet, UnitOutput& output) override
    {
        const MutableBytes unit = output.allocateCopy(packet, packet.size());
        if (m_iec)
            clearApplicationIds(unit);
        output.commit(unit.size());
    }

    /// libavcodec marks all 4:1:1 as ST 314, in APT and AP1 to AP3 of the header block of each DIF sequence.
    static void clearApplicationIds(MutableBytes frame)
    {
        constexpr std::size_t sequenceSize = std::size_t{150} * 80;
        for (std::size_t sequence = 0; sequence + sequenceSize <= frame.size(); sequence += sequenceSize)
            for (std::size_t byte = 4; byte < 8; ++byte)
                frame[sequence + byte] &= 0xF8;
    }

    const bool m_iec;
};

CodedPictureFormat withAtMostTenBits(CodedPictureFormat format)
{
    format.sampling.depth = std::min(format.sampling.depth, 10u);
    return format;
}

/// libavcodec codes neither ID 1256 nor 12 bits. ID 1270 at 1920x1080 differs from the former only in its header, and
/// coefficients mean the same share of the range at any depth, so both are had by amending the header.
class Vc3Encoder final : public LibavPictureEncoder {
public:
    Vc3Encoder(const CodedPictureFormat& format, unsigned threads)
        : LibavPictureEncoder(LibavCodec::Vc3, withAtMostTenBits(format), threads), m_id(format.compressionId),
          m_twelveBits(format.sampling.depth == 12)
    {
        // libavcodec keeps each macroblock's quantiser in a byte, yet its rate control goes on to coarser ones: a
        // picture that fits only at 256 or above was coded at the quantiser's low byte, past its fixed size, which
        // damaged the picture or ended the process. The search must stay below 256. It also keeps the bits of every
        // macroblock at every quantiser up to the highest, in a table that is zeroed as the encoder opens: 33 MB a lane
        // at 1080i with libavcodec's own highest of 1024, 8 MB with this one.
        context().qmax = quantiserBound;
        // libavcodec numbers the resolution-independent classes from the last ID down, and the fixed rasters 0.
        const unsigned codedId = m_id == fixedRaster444 ? firstFreeRasterId : m_id;
        open("profile=" + std::to_string(codedId >= firstFreeRasterId ? lastFreeRasterId + 1 - codedId : 0));
    }

private:
    /// The rate control tries no quantiser from this one up, and the macroblocks that it coarsens take at most 255.
    static constexpr int quantiserBound = 256;
    /// Each refusal leaves the search at the last quantiser that it tried, from which the next one steps more finely.
    /// From any start, five attempts reach every quantiser below the bound.
    static constexpr unsigned attemptsOfAPicture = 8;
    static constexpr unsigned fixedRaster444 = 1256;
    static constexpr unsigned firstFreeRasterId = 1270;
    static constexpr unsigned lastFreeRasterId = 1274;

    // Places in the frame header of ST 2019-1.
    static constexpr std::size_t versionByte = 0x04;
    static constexpr std::size_t depthByte = 0x21;
    static constexpr std::size_t idLowBytes = 0x2A;

    /// The search for a picture's quantiser starts from where the last picture's ended and steps up ever more
    /// coarsely, so that it may pass the bound before it comes to a quantiser below it at which the picture fits.
    void send(const AVFrame* frame, UnitOutput& output) override
    {
        int result = trySend(frame, output);
        for (unsigned attempt = 1; frame && result == AVERROR(EINVAL) && attempt < attemptsOfAPicture; ++attempt)
            result = trySend(frame, output);
        if (frame && result == AVERROR(EINVAL))
            throw CodecError("A picture is too detailed for VC-3 ID " + std::to_string(m_id) +
                             ": it does not fit the unit's size at any quantiser up to " +
                             std::to_string(quantiserBound - 1) + '.');
        checkLibav(result, "Encoding failed");
    }

    void emit(Bytes packet, UnitOutput& output) override
    {
        const MutableBytes unit = output.allocateCopy(packet, packet.size());
        if (m_id == fixedRaster444) {
            unit[versionByte] = 2;
            unit[idLowBytes] = fixedRaster444 >> 8;
            unit[idLowBytes + 1] = fixedRaster444 & 0xFF;
        }
        if (m_twelveBits)
            unit[depthByte] = (unit[depthByte] & 0x1F) | 3 << 5;
        if (static_cast<unsigned>(unit[idLowBytes] << 8 | unit[idLowBytes + 1]) != m_id)
            throw CodecError("The encoder did not choose compression ID " + std::to_string(m_id) + '.');
        output.commit(unit.size());
    }

    const unsigned m_id;
    const bool m_twelveBits;
};

} // namespace

PictureEncoder_ptr createDvEncoder(const CodedPictureFormat& format, unsigned threads)
{
    return std::make_unique<DvEncoder>(format, threads);
}

PictureEncoder_ptr createVc3Encoder(const CodedPictureFormat& format, unsigned threads)
{
    return std::make_unique<Vc3Encoder>(format, threads);
}

PictureEncoder_ptr createProResEncoder(const CodedPictureFormat& format, unsigned threads)
{
    auto encoder = std::make_unique<LibavPictureEncoder>(LibavCodec::ProRes, format, threads);
    const int profile = static_cast<int>(format.variant) - static_cast<int>(Variant::Proxy);
    encoder->open("profile=" + std::to_string(profile) + ";alpha_bits=" + (format.sampling.alpha ? "16" : "0"));
    return encoder;
}

} // namespace codecs

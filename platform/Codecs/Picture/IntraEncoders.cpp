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
        // The rate control keeps the bits of every macroblock at every quantiser up to the highest, in a table that
        // libavcodec zeroes as the encoder opens: at its own highest of 1024, 33 MB a lane at 1080i and 67 MB at 1080p,
        // whose first touches held up the start of every lane. No picture needs a quantiser near this bound: noise over
        // the whole range, at the lowest rate of any class, fits below 192.
        context().qmax = highestQuantiser;
        // libavcodec numbers the resolution-independent classes from the last ID down, and the fixed rasters 0.
        const unsigned codedId = m_id == fixedRaster444 ? firstFreeRasterId : m_id;
        open("profile=" + std::to_string(codedId >= firstFreeRasterId ? lastFreeRasterId + 1 - codedId : 0));
    }

private:
    static constexpr int highestQuantiser = 512;
    static constexpr unsigned fixedRaster444 = 1256;
    static constexpr unsigned firstFreeRasterId = 1270;
    static constexpr unsigned lastFreeRasterId = 1274;

    // Places in the frame header of ST 2019-1.
    static constexpr std::size_t versionByte = 0x04;
    static constexpr std::size_t depthByte = 0x21;
    static constexpr std::size_t idLowBytes = 0x2A;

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

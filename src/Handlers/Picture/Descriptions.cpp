#include "Handlers/PictureTrackInfoHandler.h"

#include "Kiv/Text.h"

#include <boost/crc.hpp>

#include <iterator>
#include <optional>
#include <type_traits>

namespace Vantrel {

namespace {

using Kiv::Basic::enumToWString;

/// A CRC-32 over values, least significant byte first. An absent value adds nothing.
class Fingerprint {
public:
    template <class... Values>
    void add(const Values&... values)
    {
        (addOne(values), ...);
    }

    std::uint32_t checksum() const { return m_crc.checksum(); }

private:
    template <class T>
    void addOne(const T& value)
    {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_crc.process_byte(static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }

    template <class T>
    void addOne(const std::optional<T>& value)
    {
        if (value)
            addOne(*value);
    }

    void addOne(const MXF::SDK::Templates::Rational32& value) { add(value.numerator(), value.denominator()); }
    void addOne(const MXF::SDK::Types::UniversalLabel& label) { m_crc.process_bytes(label.rawBuffer(), label.size()); }

    void addOne(const CompressedData& data)
    {
        add(data.m_colorModel, data.m_componentDepth, data.m_horizontalSubSampling, data.m_verticalSubsampling);
    }

    boost::crc_32_type m_crc;
};

std::wstring sizeText(const PictureTrackInfo& track)
{
    Kiv::TextBuilder text;
    const auto addIfSmaller = [&](const wchar_t* name, std::int32_t x, std::int32_t y, std::uint32_t width,
                                  std::uint32_t height) {
        if (width < track.m_storedWidth || height < track.m_storedHeight)
            text << L" (" << name << L": " << x << L"x" << y << L" -> " << width << L"x" << height << L")";
    };
    text << track.m_storedWidth << L"x" << track.m_storedHeight;
    addIfSmaller(L"sampled", track.m_sampledXOffset, track.m_sampledYOffset, track.m_sampledWidth,
                 track.m_sampledHeight);
    addIfSmaller(L"display", track.m_displayXOffset, track.m_displayYOffset, track.m_displayWidth,
                 track.m_displayHeight);
    return text.str();
}

const wchar_t* layoutName(std::uint8_t layout)
{
    constexpr const wchar_t* names[] = {L"full frame", L"separate fields", L"single field", L"mixed fields",
                                        L"segmented frame"};
    return layout < std::size(names) ? names[layout] : L"unknown layout";
}

struct Subsampling {
    std::uint32_t horizontal;
    std::uint32_t vertical;
    const wchar_t* name;
};

constexpr Subsampling subsamplings[] = {{1, 1, L"4:4:4"}, {2, 1, L"4:2:2"}, {2, 2, L"4:2:0"}, {4, 1, L"4:1:1"}};

const wchar_t* subsamplingName(const CompressedData& data)
{
    for (const Subsampling& entry : subsamplings) {
        if (entry.horizontal == data.m_horizontalSubSampling && entry.vertical == data.m_verticalSubsampling)
            return entry.name;
    }
    return L"unknown subsampling";
}

std::wstring samplesText(const PictureTrackInfo& track, const wchar_t* separator)
{
    if (track.m_pixelFormat)
        return track.m_pixelFormat->to_string();
    if (const auto& data = track.m_compressedData)
        return KIV_TEXT(subsamplingName(*data) << separator << data->m_componentDepth << L"bit");
    return {};
}

} // namespace

std::uint64_t PictureTrackInfoHandler::computeCRC(const PictureTrackInfo& track)
{
    Fingerprint fingerprint;
    fingerprint.add(track.m_editRate, track.m_pictureEssenceEncoding, track.m_videoBitRate, track.m_maxBitRate);
    fingerprint.add(track.m_compressedData, track.m_frameLayout, track.m_sampledTopness);
    fingerprint.add(track.m_storedWidth, track.m_storedHeight);
    fingerprint.add(track.m_sampledXOffset, track.m_sampledYOffset, track.m_sampledWidth, track.m_sampledHeight);
    fingerprint.add(track.m_displayXOffset, track.m_displayYOffset, track.m_displayWidth, track.m_displayHeight);
    fingerprint.add(track.m_videoLineMap[0], track.m_videoLineMap[1]);
    fingerprint.add(track.m_alphaSampleDepth, track.m_alphaTransparency, track.m_alphaPremultiplied);
    fingerprint.add(track.m_displayAspectRatio);
    fingerprint.add(track.m_transferCharacteristic, track.m_codingEquations, track.m_colorPrimaries);

    constexpr std::uint64_t goldenRatio = 0x9E3779B9;
    const std::uint64_t crc = fingerprint.checksum();
    const std::uint64_t pixelFormatCRC = track.m_pixelFormat ? track.m_pixelFormat->crc() : 0;
    return ((crc >> 2) + (crc << 6) + goldenRatio + pixelFormatCRC) ^ crc;
}

std::wstring PictureTrackInfoHandler::formatDescription(const PictureTrackInfo& track, const wchar_t* separator)
{
    Kiv::TextBuilder text;
    text << enumToWString(track.m_pictureEssenceEncoding);
    text << separator << track.m_editRate;
    text << separator << sizeText(track);
    text << separator << layoutName(track.m_frameLayout);
    text << separator << track.m_displayAspectRatio.numerator() << L"x" << track.m_displayAspectRatio.denominator();
    text << separator << L"color model " << enumToWString(colorModel(track)) << L" (" << colorRec(track) << L")";
    text << separator << samplesText(track, separator);
    if (track.m_alphaSampleDepth)
        text << separator << L"Alpha " << *track.m_alphaSampleDepth << L"bit";
    if (track.m_fieldDominance)
        text << separator << L"Field Dominance " << unsigned{*track.m_fieldDominance};
    text << separator << L"Sampled Topness " << unsigned{track.m_sampledTopness};
    return text.str();
}

} // namespace Vantrel

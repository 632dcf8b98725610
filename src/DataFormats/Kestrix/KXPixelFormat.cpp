#include "DataFormats/Kestrix/KXPixelFormat.h"

#include "Kiv/Assert.h"

#include <boost/crc.hpp>

#include <utility>

namespace Vantrel::Processors {

namespace {

template <class Integer>
void addLittleEndian(boost::crc_32_type& crc, Integer value)
{
    for (std::size_t byte = 0; byte < sizeof value; ++byte)
        crc.process_byte(static_cast<unsigned char>(value >> 8 * byte));
}

} // namespace

KXPixelFormat::KXPixelFormat(std::uint32_t pixelFormat, const CompressedData& samples,
                             std::vector<std::uint64_t> rowBytes, std::string planeCodes)
    : m_pixelFormat(pixelFormat), m_samples(samples), m_rowBytes(std::move(rowBytes)),
      m_planeCodes(std::move(planeCodes))
{
}

std::uint64_t KXPixelFormat::bytesPerLumaLine(std::size_t plane) const
{
    return m_rowBytes.at(plane) / (isChromaCode(m_planeCodes.at(plane)) ? m_samples.m_verticalSubsampling : 1);
}

std::uint32_t KXPixelFormat::bytesPerLine(std::uint32_t /*width*/, std::int32_t planeIndex) const
{
    std::uint64_t bytes = 0;
    if (planeIndex >= 0) {
        bytes = bytesPerLumaLine(planeIndex);
    } else {
        for (std::size_t plane = 0; plane < m_rowBytes.size(); ++plane)
            bytes += bytesPerLumaLine(plane);
    }
    if (!std::in_range<std::uint32_t>(bytes))
        KIV_THROW(InvalidValue, L"Type size exceeded when converting from unsigned value.");
    return static_cast<std::uint32_t>(bytes);
}

std::uint32_t KXPixelFormat::crc() const
{
    boost::crc_32_type crc;
    addLittleEndian(crc, m_pixelFormat);
    for (const std::uint64_t bytes : m_rowBytes)
        addLittleEndian(crc, bytes);
    return crc.checksum();
}

std::wstring KXPixelFormat::to_string() const
{
    std::wstring text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<wchar_t>(m_pixelFormat >> shift & 0xFF);
    text += L" { ";
    for (std::size_t plane = 0; plane < m_rowBytes.size(); ++plane)
        text += (plane == 0 ? L"" : L", ") + std::to_wstring(m_rowBytes[plane]);
    return text + L" }";
}

} // namespace Vantrel::Processors

/*
 * Views the upstream units as one stream of bytes and reads from it the size of one edit unit per
 * call, as given by the block align and the cadence.
 */
#include "DataIO/Sound/PCMAligningProxySource.h"

#include "DataIO/ElementUnitSliceSource.h"
#include "Kiv/Assert.h"

namespace Vantrel::DataIO {
namespace {

MXF::SDK::DataIO::SliceSource_ptr bytesOf(ElementUnitSource_ptr source)
{
    KIV_ENFORCE(source != nullptr, InvalidValue, L"PCMAligningProxySource received NULL upstream source.");
    return std::make_shared<ElementUnitSliceSource>(std::move(source));
}

} // namespace

PCMAligningProxySource::PCMAligningProxySource(ElementUnitSource_ptr source, std::uint32_t blockAlign,
                                               const Rational32& audioSamplingRate, const Rational32& editRate)
    : m_sourceReader(bytesOf(std::move(source))), m_blockAlign(blockAlign), m_cadence(audioSamplingRate, editRate)
{
    // Uses the parameter, and tests the first edit unit only.
    KIV_ENFORCE(blockAlign * m_cadence.samples() > 0, InvalidValue,
                L"PCMAligningProxySource received a block align or sampling rate of 0.");
}

std::optional<ElementUnit> PCMAligningProxySource::read()
{
    std::uint64_t size = m_blockAlign * m_cadence.samples();
    // Too few bytes are accepted only when the source has ended. A source that gives nothing
    // before its end raises NotEnoughData, and the cadence stays where it was.
    if (!m_sourceReader.fill(size)) {
        KIV_ENFORCE(m_sourceReader.sourceEnded(), NotEnoughData, L"PCMAligningProxySource null slice is not expected.");
        // The last unit takes what is cached, for example 1000 bytes instead of 7680.
        size = m_sourceReader.cachedSize();
    }
    m_cadence.advance();
    // With nothing left the result is an empty unit, not an empty optional, so callers must test
    // for both.
    return size == 0 ? ElementUnit() : ElementUnit(m_sourceReader.readAligned(size));
}

} // namespace Vantrel::DataIO

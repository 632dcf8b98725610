/*
 * Regroups PCM bytes: incoming units are emptied into a backlog, and outgoing ones are cut from it
 * to the block align times the samples of the current edit unit. The cadence advances with each
 * unit, so successive sizes may differ.
 */
#include "DataIO/Sound/PCMAligningProxySink.h"

#include "Kiv/Assert.h"

#include <algorithm>

namespace Vantrel::DataIO {
namespace {

SoundCadence checkedCadence(const ElementUnitSink* sink, const Rational32& audioSamplingRate,
                            const Rational32& editRate)
{
    KIV_ENFORCE(sink != nullptr, InvalidValue, L"PCMAligningProxySink received NULL downstream sink.");
    KIV_ENFORCE(editRate > 0, InvalidValue, L"PCMAligningProxySink received invalid edit rate.");
    return {audioSamplingRate, editRate};
}

} // namespace

PCMAligningProxySink::PCMAligningProxySink(ElementUnitSink_ptr sink, std::uint32_t blockAlign,
                                           const Rational32& audioSamplingRate, const Rational32& editRate)
    : m_sink(std::move(sink)), m_blockAlign(blockAlign),
      m_cadence(checkedCadence(m_sink.get(), audioSamplingRate, editRate))
{
    // Tests the size of the first edit unit only.
    KIV_ENFORCE(unitSize() > 0, InvalidValue, L"PCMAligningProxySink received a block align or sampling rate of 0.");
}

void PCMAligningProxySink::write(ElementUnit&& elementUnit)
{
    if (elementUnit.empty())
        return;
    // The outgoing units are built from bytes alone, so an offset could not be carried over.
    requireNoPosTableOffset(elementUnit, L"PCMAligningProxySink");

    m_backlog.push_back(elementUnit.extractChainData());
    // The first test matters should a unit size be 0: an empty backlog would then satisfy the
    // second one and send an empty unit.
    while (m_backlog.size() > 0 && m_backlog.size() >= unitSize())
        passOn(unitSize());
}

void PCMAligningProxySink::close()
{
    while (m_backlog.size() > 0) {
        // With 1000 bytes left of a unit of 7680, 6680 zeros are added. Without the option the
        // 1000 bytes go out as a short unit.
        if (m_fillUpSilence && m_backlog.size() < unitSize())
            m_backlog.push_back(Slice::zeroed(unitSize() - m_backlog.size()));
        passOn(std::min(unitSize(), m_backlog.size()));
    }
    m_sink->close();
}

void PCMAligningProxySink::passOn(std::uint64_t size)
{
    ElementUnit unit(m_backlog.makeSlice(0, size));
    m_backlog.removePrefix(size);
    m_cadence.advance();
    m_sink->write(std::move(unit));
}

} // namespace Vantrel::DataIO

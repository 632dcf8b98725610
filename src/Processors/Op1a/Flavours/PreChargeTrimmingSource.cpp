#include "Processors/Op1a/Flavours/PreChargeTrimmingSource.h"

#include "Core/TimeUtils.h"
#include "platform/MXF/Essence/Sound/SampleCadence.h"

namespace Vantrel::Processors::Op1a {

// What is trimmed is read through; a source with nothing for now is asked again on the next call, and one that has
// ended, which gives a unit without slices, is not read again.
std::optional<DataIO::ElementUnit> PreChargeTrimmingSource::read()
{
    while (m_left > 0) {
        std::optional<DataIO::ElementUnit> unit = m_source->read();
        if (!unit || unit->empty())
            return unit;
        if (m_measure == Measure::Units) {
            --m_left;
            continue;
        }
        if (unit->size() <= m_left) {
            m_left -= unit->size();
            continue;
        }
        const DataIO::ElementUnit::Metadata metadata = unit->metadata();
        DataIO::Chain rest = unit->extractChainData();
        rest.removePrefix(std::exchange(m_left, 0));
        return DataIO::ElementUnit(std::move(rest), metadata);
    }
    return m_source->read();
}

std::uint64_t samplesOfLead(const Rational64& lead, const Rational32& samplingRate, const Rational32& editRate)
{
    if (const Rational64 units = lead * Rational64(editRate); units.denominator() == 1 && units.numerator() >= 0)
        return MXF::SDK::Essence::SampleCadence(samplingRate, editRate)
            .samplesBefore(static_cast<std::uint64_t>(units.numerator()));
    return static_cast<std::uint64_t>(Core::convertSecondsToUnits(lead, samplingRate));
}

} // namespace Vantrel::Processors::Op1a

#pragma once

#include "Core/Rates.h"
#include "DataIO/ElementUnitSource.h"

#include <cstdint>

namespace Vantrel::Processors::Op1a {

/// Leaves out the start of a track that has more pre-charge than the pictures it is written with, so that it keeps in
/// step with them: the first so many units, or the first so many bytes of a stream of samples.
class PreChargeTrimmingSource final : public DataIO::ElementUnitSource {
public:
    enum class Measure { Units, Bytes };

    PreChargeTrimmingSource(DataIO::ElementUnitSource_ptr source, Measure measure, std::uint64_t amount)
        : m_source(std::move(source)), m_measure(measure), m_left(amount)
    {
    }

    std::optional<DataIO::ElementUnit> read() override;
    bool endOfStream() const override { return m_source->endOfStream(); }

private:
    DataIO::ElementUnitSource_ptr m_source;
    const Measure m_measure;
    std::uint64_t m_left;
};

/// The samples of a lead of sound at `samplingRate`: where it lasts whole edit units, those that the sequence of
/// frame sizes gives them from the start, as the writer lays the samples out (1602 for one unit at 30000/1001, where
/// the clock gives 1601.6); otherwise the whole samples that it lasts.
std::uint64_t samplesOfLead(const Rational64& lead, const Rational32& samplingRate, const Rational32& editRate);

} // namespace Vantrel::Processors::Op1a

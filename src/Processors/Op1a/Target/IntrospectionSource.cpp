/*
 * Holds back the first unit of a source once its metadata has been asked for, hands it out at the
 * next read() and then passes reads straight through.
 */
#include "Processors/Op1a/Target/IntrospectionSource.h"

#include <utility>

namespace Vantrel::Processors::Op1a {

void IntrospectionSource::checkFirstUnitRead()
{
    if (m_firstUnitChecked)
        return;
    m_firstUnit = m_source->read();
    if (m_firstUnit)
        m_firstUnitMetadata = m_firstUnit->metadata();
    m_firstUnitChecked = true;
}

const DataIO::ElementUnit::Metadata& IntrospectionSource::firstUnitMetadata()
{
    checkFirstUnitRead();
    return m_firstUnitMetadata;
}

std::optional<DataIO::ElementUnit> IntrospectionSource::read()
{
    // Set before the read, so a read that throws still names its track.
    m_taken = m_track;
    if (m_firstUnitDelivered)
        return m_source->read();
    checkFirstUnitRead();
    m_firstUnitDelivered = true;
    return std::exchange(m_firstUnit, std::nullopt);
}

bool IntrospectionSource::endOfStream() const
{
    // A first unit fetched but not handed out keeps this false even when the inner source has
    // ended.
    const bool owesFirstRead = m_firstUnitChecked && !m_firstUnitDelivered;
    return !owesFirstRead && m_source->endOfStream();
}

} // namespace Vantrel::Processors::Op1a

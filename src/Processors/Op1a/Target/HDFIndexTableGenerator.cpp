/*
 * Sets the location flags of each index segment once the default generator has updated them; a
 * segment written before essenceFinished() rules out the single-location flags for good, unless
 * the essence is clip-wrapped.
 */
#include "Processors/Op1a/Target/HDFIndexTableGenerator.h"

namespace Vantrel::Processors::Op1a {

using MXF::SDK::IndexTables::IndexTableSegment;

void HDFIndexTableGenerator::updateIndex()
{
    DefaultIndexTableGenerator::updateIndex();

    const bool single = m_clipWrapped || (m_essenceFinished && !m_segmentWrittenBeforeEnd);
    for (IndexTableSegment& segment : segments()) {
        segment.singleIndexLocation = single;
        segment.singleEssenceLocation = single;
        segment.forwardIndexDirection = m_clipWrapped;
    }
}

void HDFIndexTableGenerator::writeIndexSegment(const IndexTableSegment& segment, MXF::SDK::DataIO::DataSink& sink)
{
    DefaultIndexTableGenerator::writeIndexSegment(segment, sink);
    if (!m_essenceFinished)
        m_segmentWrittenBeforeEnd = true;
}

} // namespace Vantrel::Processors::Op1a

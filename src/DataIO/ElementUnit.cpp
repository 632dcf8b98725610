/*
 * Takes a unit's bytes out as one slice, and turns away units that carry a position offset.
 */
#include "DataIO/ElementUnit.h"

#include "Kiv/Assert.h"

namespace Vantrel::DataIO {

Slice ElementUnit::extractContiguousBuffer()
{
    // A lone slice is handed over as it is; popping it already empties the chain.
    if (m_chain.slice_count() == 1)
        return m_chain.pop_front();

    Slice bytes = contiguousBuffer();
    m_chain.clear();
    return bytes;
}

void requireNoPosTableOffset(const ElementUnit& elementUnit, std::wstring_view componentName)
{
    KIV_ENFORCE(elementUnit.metadata().m_posTableOffsetInSeconds == 0, NotImplemented,
                L"posTableOffset not supported by " << componentName << L".");
}

} // namespace Vantrel::DataIO

/*
 * Has the element built once, on construction, so that a read only needs to clone it.
 */
#include "DataIO/Sources/EmptyST436DataElementUnitSource.h"

#include "Utilities/Media/EssenceUtilities.h"

namespace Vantrel::DataIO {

EmptyST436DataElementUnitSource::EmptyST436DataElementUnitSource()
    : m_element(Utilities::EssenceUtilities::createSliceForEmptySMPTE436DataTrackFrame())
{
}

} // namespace Vantrel::DataIO

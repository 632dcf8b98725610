/*
 * Refuses every request for a container, so `formatInput`, which asks for one, throws too.
 */
#include "Jobs/MediaSessionGeneric.h"

#include "Kiv/Assert.h"

namespace Vantrel::Utilities {

IReadingObjectsContainer& MediaSessionGeneric::getContainer() const
{
    KIV_THROW(NotImplemented, L"There's no MediaSession container implemented for MediaSessionGeneric.");
}

} // namespace Vantrel::Utilities

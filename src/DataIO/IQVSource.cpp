/*
 * Gives a unit's merged buffer, or an empty holder without a unit.
 */
#include <Vantrel/IQVSource.h>

namespace Vantrel::DataIO {

QVBufferHolder IQVSource::read()
{
    const Core::Optional<QVElementUnit> unit = readUnit();
    return unit ? unit->mergedBuffer() : QVBufferHolder();
}

} // namespace Vantrel::DataIO

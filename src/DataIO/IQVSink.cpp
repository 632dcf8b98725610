/*
 * Wraps a lone buffer in a unit without a position offset.
 */
#include <Vantrel/IQVSink.h>

namespace Vantrel::DataIO {

void IQVSink::write(QVBufferHolder buffer)
{
    writeUnit(QVElementUnit(buffer, std::nullopt));
}

} // namespace Vantrel::DataIO

#include <Vantrel/IQVSink.h>

namespace Vantrel::DataIO {

// The public interface takes holders by value.
void IQVSink::write(QVBufferHolder buffer) // NOLINT(performance-unnecessary-value-param)
{
    writeUnit(QVElementUnit(buffer, std::nullopt));
}

} // namespace Vantrel::DataIO

#include "Core/AdaptBuffer.h"

namespace Vantrel::Core {

namespace {

/// Keeps a share of an internal buffer for as long as the public holders need it.
class KivToolsBufferHolderAdapter final : public DataIO::IQVBuffer {
public:
    explicit KivToolsBufferHolderAdapter(const Kiv::DataIO::BufferHolder& buffer) : m_buffer(buffer) {}

    void release() override { delete this; }
    unsigned char* ptr() override { return m_buffer.ptr(); }
    const unsigned char* ptr() const override { return m_buffer.ptr(); }
    std::size_t size() const override { return m_buffer.size(); }

private:
    Kiv::DataIO::BufferHolder m_buffer;
};

} // namespace

DataIO::QVBufferHolder adapt_buffer(const Kiv::DataIO::BufferHolder& buffer)
{
    return DataIO::QVBufferHolder(new KivToolsBufferHolderAdapter(buffer));
}

} // namespace Vantrel::Core

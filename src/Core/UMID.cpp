/*
 * Creates a new unique identifier and offers it in two forms, as wide text and as raw bytes. Both
 * are taken from one MobID while the UMID is built, so they describe the same value and the MobID
 * need not be kept.
 */
#include <Vantrel/UMID.h>

#include "platform/AAF/Types/MobID.h"

#include <string>
#include <vector>

namespace Vantrel::Core {

namespace {

using Moravel14::Zuvo::Generic::Types::MobID;

/// The bytes of an identifier. They belong to the `UMID`, so `release` only empties the buffer.
class UMIDBuffer final : public DataIO::IQVBuffer {
public:
    explicit UMIDBuffer(const MobID& id) : m_bytes(id.buffer(), id.buffer() + id.length()) {}

    // Not const, so it cannot be called through the const reference that UMIDImpl::buffer() hands
    // out.
    void release() override { m_bytes.clear(); }
    unsigned char* ptr() override { return m_bytes.data(); }
    const unsigned char* ptr() const override { return m_bytes.data(); }
    std::size_t size() const override { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

class UMIDImpl final : public UMID {
public:
    explicit UMIDImpl(const MobID& id) : m_text(id.to_string()), m_buffer(id) {}

    // The pointer is good for as long as the UMID lives, since the text never changes.
    const WChar* c_str() const override { return m_text.c_str(); }
    const DataIO::IQVBuffer& buffer() const override { return m_buffer; }

private:
    std::wstring m_text;
    UMIDBuffer m_buffer;
};

} // namespace

SharedPtr<UMID> UMID::create()
{
    return SharedPtr<UMID>(new UMIDImpl(MobID::createUnique()));
}

} // namespace Vantrel::Core

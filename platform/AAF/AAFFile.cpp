#include <Vantrel/AAFFile.h>

#include "platform/Components/Component.h"

#include <exception>
#include <vector>

namespace {

class MemoryAAFFile : public Jovix::Uzo::Implements<IAAFFile> {
public:
    MemoryAAFFile(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes, bytes + size) {}

    const std::uint8_t* GetBytes() const override { return m_bytes.data(); }
    std::size_t GetSize() const override { return m_bytes.size(); }

    UzoResult Close() override
    {
        m_bytes = std::vector<std::uint8_t>();
        return UzoResult_OK;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

IAAFFile* createAAFFile(const void* bytes, std::size_t size) noexcept
try {
    return Jovix::Uzo::CPUzo<MemoryAAFFile>::cUzo::_create(static_cast<const std::uint8_t*>(bytes), bytes ? size : 0);
} catch (const std::exception&) {
    return nullptr;
}

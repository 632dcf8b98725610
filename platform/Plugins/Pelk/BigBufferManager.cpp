/*
 * Hands out memory buffers while keeping a running total of their bytes against a maximum.
 * Initialize must come first, since it creates the budget that Allocate charges. Each buffer
 * shares that budget and gives its charge back when it is destroyed, from whichever thread that
 * happens on.
 */
#include "platform/Plugins/Pelk/BigBufferManager.h"

#include "platform/Plugins/Pelk/Components.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

namespace Pelk {
namespace {

/// What the live buffers of one manager hold; outlives the manager while buffers do.
struct Budget {
    std::atomic<std::uint64_t> inUse{0};
    std::uint64_t maximum = 0;
};

class Buffer : public Jovix::Uzo::Implements<IWritableBuffer> {
public:
    Buffer(std::shared_ptr<Budget> budget, std::size_t byteCount)
        : m_budget(std::move(budget)), m_bytes(new std::uint8_t[byteCount]), m_size(byteCount), m_charged(byteCount)
    {
    }

    ~Buffer() override { m_budget->inUse -= m_charged; }

    const std::uint8_t* GetData() override { return m_bytes.get(); }
    std::size_t GetSize() override { return m_size; }
    std::uint8_t* GetWritableData() override { return m_bytes.get(); }
    // Only ever shortens: a count above the present size changes nothing.
    void Truncate(std::size_t byteCount) override { m_size = std::min(m_size, byteCount); }

private:
    const std::shared_ptr<Budget> m_budget;
    const std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size;
    // Kept apart from the size because truncation frees no memory. A buffer allocated with 1000
    // bytes and cut to 300 still gives back 1000.
    const std::size_t m_charged;
};

class BigBufferManager : public Jovix::Uzo::Implements<IBigBufferManager> {
public:
    UzoResult Initialize(std::uint64_t initialBytes, std::uint64_t maximumBytes) override
    {
        // A manager is initialised once; a second call is refused. The initial size is only
        // checked against the maximum, and nothing is reserved for it.
        if (m_budget || maximumBytes == 0 || initialBytes > maximumBytes)
            return UzoResult_InvalidArgument;
        m_budget = std::make_shared<Budget>();
        m_budget->maximum = maximumBytes;
        return UzoResult_OK;
    }

    UzoResult Allocate(std::size_t byteCount, IBuffer** buffer) override
    {
        if (!buffer)
            return UzoResult_InvalidArgument;
        *buffer = nullptr;
        if (!m_budget)
            return UzoResult_Failed;
        // Charge first, so that two threads cannot both pass the limit.
        if (m_budget->inUse.fetch_add(byteCount) + byteCount > m_budget->maximum) {
            // With a maximum of 100 and 70 in use, a request for 40 makes 110, is refused, and the
            // total returns to 70. A request for 30 would just fit.
            m_budget->inUse -= byteCount;
            return UzoResult_OutOfMemory;
        }
        try {
            *buffer = Jovix::Uzo::makeComponent<Buffer>(m_budget, byteCount).detach();
        } catch (const std::bad_alloc&) {
            // When the byte array cannot be allocated, the constructor has not finished and the
            // destructor does not run, so the charge is returned here.
            m_budget->inUse -= byteCount;
            return UzoResult_OutOfMemory;
        }
        return UzoResult_OK;
    }

private:
    std::shared_ptr<Budget> m_budget;
};

} // namespace

Jovix::Uzo::ComponentClass bigBufferManagerClass()
{
    return Jovix::Uzo::componentClass<BigBufferManager>(UzoCompID_BigBufferManager, L"Big-buffer manager");
}

} // namespace Pelk

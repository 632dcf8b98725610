#pragma once

#include <Vantrel/Components/IUzoUnknown.h>

#include <atomic>

namespace Vantrel::Utilities {

/// Implements one component interface with a count that starts at 0: the creator takes the first reference.
template <class Interface>
class UzoRefCounted : public Interface {
public:
    UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) override
    {
        if (!object)
            return UzoResult_InvalidArgument;
        *object = nullptr;
        if (interfaceId != IID_IUzoUnknown && interfaceId != Interface::iid)
            return UzoResult_NoInterface;
        *object = static_cast<Interface*>(this);
        AddRef();
        return UzoResult_OK;
    }

    std::uint32_t AddRef() override { return ++m_referenceCount; }

    std::uint32_t Release() override
    {
        const std::uint32_t count = --m_referenceCount;
        if (count == 0)
            destroy();
        return count;
    }

protected:
    virtual ~UzoRefCounted() = default;

private:
    // Out of line, because g++ 12 takes two inlined releases of one object for a use after free.
    [[gnu::noinline]] void destroy() { delete this; }

    std::atomic<std::uint32_t> m_referenceCount{0};
};

} // namespace Vantrel::Utilities

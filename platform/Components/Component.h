#pragma once

#include "platform/Components/UzoPtr.h"

#include <atomic>

// How to write a component:
//
//     class Clock : public Jovix::Uzo::Implements<IClock> { ... the operations of IClock ... };
//     UzoPtr<IClock> clock = Jovix::Uzo::makeComponent<Clock>(arguments);

namespace Jovix::Uzo {

/// The base of component classes: their reference count, which starts at 1, and their identity.
class _cUzoUnknown : public IUzoUnknown {
public:
    _cUzoUnknown() = default;
    _cUzoUnknown(const _cUzoUnknown&) = delete;
    _cUzoUnknown& operator=(const _cUzoUnknown&) = delete;
    virtual ~_cUzoUnknown() = default;

    std::uint32_t referenceCount() const { return m_referenceCount.load(); }

protected:
    /// The interface of that identifier, without a new reference, or null. Overrides end by asking their base.
    virtual void* _queryinterface(const _uzoUID& interfaceId)
    {
        return interfaceId == IID_IUzoUnknown ? static_cast<IUzoUnknown*>(this) : nullptr;
    }

    std::atomic<std::uint32_t> m_referenceCount{1};
};

/// `object` as `Interface`, or as one of the interfaces that it extends, whichever has the identifier; else null.
template <class Interface>
void* interfaceWithId(Interface* object, const _uzoUID& interfaceId)
{
    if (interfaceId == Interface::iid)
        return object;
    if constexpr (requires { typename Interface::Extends; })
        return interfaceWithId<typename Interface::Extends>(object, interfaceId);
    else
        return nullptr;
}

/// A component base that answers the given interfaces and those that they extend.
template <class... Interfaces>
class Implements : public _cUzoUnknown, public Interfaces... {
public:
    // Declared again so that a call through the class has one function to choose.
    UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) override = 0;
    std::uint32_t AddRef() override = 0;
    std::uint32_t Release() override = 0;

protected:
    void* _queryinterface(const _uzoUID& interfaceId) override
    {
        void* found = _cUzoUnknown::_queryinterface(interfaceId);
        ((found = found ? found : interfaceWithId<Interfaces>(this, interfaceId)), ...);
        return found;
    }
};

/// Turns a class derived from `_cUzoUnknown` into a component.
template <class T>
class CPUzo {
public:
    class cUzo final : public T {
    public:
        /// A new component, whose one reference belongs to the caller.
        template <class... Arguments>
        static cUzo* _create(Arguments&&... arguments)
        {
            cUzo* object = new cUzo(std::forward<Arguments>(arguments)...);
            ++s_liveObjects;
            return object;
        }

        /// The same for all components of one class, and different between classes.
        static const void* _classid() { return &s_liveObjects; }

        UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) override
        {
            if (!object)
                return UzoResult_InvalidArgument;
            *object = this->_queryinterface(interfaceId);
            if (!*object)
                return UzoResult_NoInterface;
            AddRef();
            return UzoResult_OK;
        }

        std::uint32_t AddRef() override { return ++this->m_referenceCount; }

        std::uint32_t Release() override
        {
            const std::uint32_t count = --this->m_referenceCount;
            if (count == 0)
                _destroy();
            return count;
        }

    private:
        // Only `_create` makes one. Not a special member to delete: it forwards any arguments.
        template <class... Arguments>
        // NOLINTNEXTLINE(modernize-use-equals-delete)
        explicit cUzo(Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...)
        {
        }

        // Out of line, because g++ 12 takes two inlined releases of one object for a use after free.
        [[gnu::noinline]] void _destroy()
        {
            delete this;
            --s_liveObjects;
        }
    };

    /// How many components of the class exist; shows leaks.
    static std::int32_t liveObjects() { return s_liveObjects.load(); }

private:
    static inline std::atomic<std::int32_t> s_liveObjects{0};
};

template <class T, class... Arguments>
UzoPtr<T> makeComponent(Arguments&&... arguments)
{
    return UzoPtr<T>::adopt(CPUzo<T>::cUzo::_create(std::forward<Arguments>(arguments)...));
}

} // namespace Jovix::Uzo

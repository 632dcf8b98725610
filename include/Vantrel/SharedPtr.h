#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantrel::Core {

/// The atomic count of the holders of one object.
class VANTREL_API LockedCounter {
public:
    explicit LockedCounter(std::int32_t value) noexcept : m_value(value) {}

    std::int32_t operator++() noexcept { return ++m_value; }
    std::int32_t operator--() noexcept { return --m_value; }
    /// Only a hint while other threads hold the object.
    std::int32_t operator()() const noexcept { return m_value.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> m_value;
};

/// The counted pointer in which objects travel between host and library.
/// Holders of one object may be copied and destroyed on different threads; a single holder is not synchronised.
/// Construction and `reset` throw `Exceptions::BadAlloc` when the counter cannot be allocated, after destroying an
/// object that they were to own.
template <class T, class Counter = LockedCounter>
class SharedPtr {
public:
    SharedPtr() : m_counter(newCounter()) {}
    SharedPtr(std::nullptr_t) : SharedPtr() {}

    /// With `owns` false the object is only borrowed and must outlive every holder.
    explicit SharedPtr(T* object, bool owns = true) : m_object(object), m_owns(owns)
    {
        try {
            m_counter = newCounter();
        } catch (...) {
            destroyObject();
            throw;
        }
    }

    SharedPtr(const SharedPtr& other) noexcept : SharedPtr(other, other.m_object) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SharedPtr(const SharedPtr<U, Counter>& other) noexcept : SharedPtr(other, other.m_object)
    {
    }

    SharedPtr& operator=(const SharedPtr& other) noexcept
    {
        if (this != &other)
            SharedPtr(other).swap(*this);
        return *this;
    }

    ~SharedPtr()
    {
        if (--*m_counter == 0) {
            destroyObject();
            m_counter->~Counter();
            m_releaseCounter(m_counter, sizeof(Counter));
        }
    }

    /// Lets go of the present object and owns the given one.
    void reset(T* object = nullptr) { SharedPtr(object).swap(*this); }

    void swap(SharedPtr& other) noexcept
    {
        std::swap(m_object, other.m_object);
        std::swap(m_owns, other.m_owns);
        std::swap(m_counter, other.m_counter);
        std::swap(m_releaseCounter, other.m_releaseCounter);
    }

    /// Another holder of the same object as a `U`; empty when the object is none.
    template <class U>
    SharedPtr<U, Counter> dynamicCast() const
    {
        U* object = dynamic_cast<U*>(m_object);
        return object ? SharedPtr<U, Counter>(*this, object) : SharedPtr<U, Counter>();
    }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    std::int32_t useCount() const noexcept { return (*m_counter)(); }

    bool operator==(const SharedPtr& other) const noexcept { return m_object == other.m_object; }
    bool operator==(std::nullptr_t) const noexcept { return m_object == nullptr; }

private:
    template <class, class>
    friend class SharedPtr;

    template <class U>
    SharedPtr(const SharedPtr<U, Counter>& other, T* object) noexcept
        : m_object(object), m_owns(other.m_owns), m_counter(other.m_counter), m_releaseCounter(other.m_releaseCounter)
    {
        ++*m_counter;
    }

    static Counter* newCounter() { return ::new (PublicAllocation::operator new(sizeof(Counter))) Counter(1); }

    void destroyObject() noexcept
    {
        if (m_owns)
            delete m_object;
    }

    T* m_object = nullptr;
    bool m_owns = false;
    Counter* m_counter = nullptr;
    void (*m_releaseCounter)(void*, std::size_t) = &MallocAlloc::deallocate;
};

template <class T, class... Arguments>
SharedPtr<T> makeShared(Arguments&&... arguments)
{
    return SharedPtr<T>(new T(std::forward<Arguments>(arguments)...));
}

} // namespace Vantrel::Core

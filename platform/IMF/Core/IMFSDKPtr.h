#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace IMF::SDK::Core {

/// Wide text that the layer hands out.
using WCharString = std::wstring;

/// What the copies of one `IMFSDKPtr` share: a count that starts at 1, and the object as it was allocated with the
/// function that deletes it. Counting is atomic, so copies may live on different threads.
class IMFSDKPtrLockedCounter {
public:
    using Deleter = void (*)(void*);

    IMFSDKPtrLockedCounter(void* object, Deleter deleter) : m_object(object), m_deleter(deleter) {}

    void retain() { m_count.fetch_add(1, std::memory_order_relaxed); }

    /// Deletes the object and the counter with the last reference.
    void release()
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            m_deleter(m_object);
            delete this;
        }
    }

    long count() const { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<long> m_count{1};
    void* const m_object;
    const Deleter m_deleter;
};

/// The layer's counted pointer. A pointer made with ownership deletes the object with its last copy; one made
/// without it only refers to an object that something else keeps alive. Parents hold their children in these, so
/// what a caller fills after appending it is what the parent writes.
template <class T>
class IMFSDKPtr {
public:
    IMFSDKPtr() = default;
    IMFSDKPtr(std::nullptr_t) {}

    /// `object` must come from `new`, the class-specific one of `Metadata::IMFObject` for the layer's classes.
    explicit IMFSDKPtr(T* object, bool ownership = true) : m_object(object)
    {
        using Stored = std::remove_cv_t<T>;
        if (object && ownership)
            m_counter = new IMFSDKPtrLockedCounter(const_cast<Stored*>(object),
                                                   [](void* stored) { delete static_cast<Stored*>(stored); });
    }

    IMFSDKPtr(const IMFSDKPtr& other) : m_object(other.m_object), m_counter(other.m_counter) { retain(); }
    IMFSDKPtr(IMFSDKPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)), m_counter(std::exchange(other.m_counter, nullptr))
    {
    }

    template <class U>
    requires std::is_convertible_v<U*, T*> IMFSDKPtr(const IMFSDKPtr<U>& other)
        : m_object(other.get()), m_counter(other.counter())
    {
        retain();
    }

    /// Shares the counter of `owner` for a pointer into the same object.
    template <class U>
    IMFSDKPtr(const IMFSDKPtr<U>& owner, T* object) : m_object(object), m_counter(object ? owner.counter() : nullptr)
    {
        retain();
    }

    ~IMFSDKPtr()
    {
        if (m_counter)
            m_counter->release();
    }

    IMFSDKPtr& operator=(IMFSDKPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        std::swap(m_counter, other.m_counter);
        return *this;
    }

    T* get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    IMFSDKPtrLockedCounter* counter() const { return m_counter; }

private:
    void retain()
    {
        if (m_counter)
            m_counter->retain();
    }

    T* m_object = nullptr;
    IMFSDKPtrLockedCounter* m_counter = nullptr;
};

/// Allocates the object through its class's own operator new.
template <class T, class... Arguments>
IMFSDKPtr<T> makeIMFSDKPtr(Arguments&&... arguments)
{
    return IMFSDKPtr<T>(new T(std::forward<Arguments>(arguments)...));
}

/// Null unless the object is a `T`.
template <class T, class U>
IMFSDKPtr<T> dynamicPointerCast(const IMFSDKPtr<U>& pointer)
{
    return IMFSDKPtr<T>(pointer, dynamic_cast<T*>(pointer.get()));
}

} // namespace IMF::SDK::Core

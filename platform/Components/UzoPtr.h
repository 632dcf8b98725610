#pragma once

#include <Vantrel/Components/IUzoUnknown.h>

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

/// Holds one reference to a component. Using an empty pointer throws the integer `UzoResult_NullPointer`.
template <class T>
class UzoPtr {
public:
    UzoPtr() = default;
    UzoPtr(std::nullptr_t) {}

    /// Takes a reference of its own; see `adopt`.
    explicit UzoPtr(T* object) : m_object(object)
    {
        if (m_object)
            counted()->AddRef();
    }

    UzoPtr(const UzoPtr& other) : UzoPtr(other.m_object) {}
    UzoPtr(UzoPtr&& other) noexcept : m_object(other.detach()) {}

    template <class U>
    requires std::convertible_to<U*, T*> UzoPtr(UzoPtr<U> other) : m_object(other.detach()) {}

    ~UzoPtr() { reset(); }

    UzoPtr& operator=(UzoPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    /// Takes over a reference that the caller holds.
    static UzoPtr adopt(T* object)
    {
        UzoPtr pointer;
        pointer.m_object = object;
        return pointer;
    }

    /// Gives the reference to the caller.
    [[nodiscard]] T* detach() noexcept { return std::exchange(m_object, nullptr); }

    void reset() noexcept
    {
        auto* object = counted();
        m_object = nullptr;
        if (object)
            object->Release();
    }

    bool isNull() const { return m_object == nullptr; }
    explicit operator bool() const { return m_object != nullptr; }

    /// The plain pointer, which may be null, to pass as an argument.
    T* inArg() const { return m_object; }

    /// Empties the pointer and yields its slot, for an operation that stores a new reference there.
    T** outArg()
    {
        reset();
        return &m_object;
    }

    /// `outArg` for the operations that take an interface identifier.
    void** outArgUntyped() { return reinterpret_cast<void**>(const_cast<std::remove_const_t<T>**>(outArg())); }

    T* operator->() const
    {
        if (!m_object)
            throw UzoResult{UzoResult_NullPointer};
        return m_object;
    }

    T& operator*() const { return *operator->(); }

    friend bool operator==(const UzoPtr&, const UzoPtr&) = default;

private:
    /// Counting is no change to the component, so it is allowed through a pointer to const.
    std::remove_const_t<T>* counted() const { return const_cast<std::remove_const_t<T>*>(m_object); }

    T* m_object = nullptr;
};

/// Another interface of the same component; empty when the component is null or lacks it.
template <class Interface, class T>
UzoPtr<Interface> uzoQuery(T* object)
{
    UzoPtr<Interface> result;
    if (object)
        const_cast<std::remove_const_t<T>*>(object)->QueryInterface(Interface::iid, result.outArgUntyped());
    return result;
}

template <class Interface, class T>
UzoPtr<Interface> uzoQuery(const UzoPtr<T>& object)
{
    return uzoQuery<Interface>(object.inArg());
}

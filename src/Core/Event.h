#pragma once

#include <vector>

namespace Vantrel::Core {

/// An observer's method bound to its object. Unlike `std::function` it can be compared, and so unregistered.
template <class Argument>
class Delegate {
public:
    /// `method` is a `void Observer::method(const void* sender, const Argument&)`. The observer is borrowed.
    template <auto method, class Observer>
    static Delegate create(Observer* observer)
    {
        return Delegate(observer, [](void* object, const void* sender, const Argument& argument) {
            (static_cast<Observer*>(object)->*method)(sender, argument);
        });
    }

    void operator()(const void* sender, const Argument& argument) const { m_call(m_object, sender, argument); }
    bool operator==(const Delegate&) const = default;

private:
    using Call = void (*)(void* object, const void* sender, const Argument&);

    Delegate(void* object, Call call) : m_object(object), m_call(call) {}

    void* m_object;
    Call m_call;
};

/// The observers of something that happens to the event's owner. Not synchronised: observers come and go while the
/// owner is not firing.
template <class Argument>
class Event {
public:
    /// An observer that is registered twice is called twice.
    void registerObserver(Delegate<Argument> observer) { m_observers.push_back(observer); }
    void unregisterObserver(const Delegate<Argument>& observer) { std::erase(m_observers, observer); }
    bool hasObservers() const { return !m_observers.empty(); }

    /// Calls the observers in the order of their registration.
    void fire(const void* sender, const Argument& argument) const
    {
        for (const Delegate<Argument>& observer : m_observers)
            observer(sender, argument);
    }

private:
    std::vector<Delegate<Argument>> m_observers;
};

} // namespace Vantrel::Core

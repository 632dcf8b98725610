/*
 * Links the listeners of each thread from newest to oldest and runs their callbacks once, when the
 * flag is set. One mutex covers setting, registering and removing, so a listener is either found
 * by the setter or sees the flag already set.
 */
#include "Kiv/Threading/Flag.h"

#include <utility>

namespace Kiv::Threading {

void Flag::set()
{
    const std::lock_guard lock(m_mutex);
    if (m_isSet.exchange(true))
        return;
    for (const auto& [thread, listener] : m_newestListeners)
        listener->callOnSetForAllUpToThis();
}

Flag::Listener::Listener(const Flag& flag, std::function<void()> onSet)
{
    std::unique_lock lock(flag.m_mutex);
    if (flag.m_isSet) {
        lock.unlock();
        onSet();
        return;
    }
    m_previous = std::exchange(flag.m_newestListeners[m_thread], this);
    m_onSet = std::move(onSet);
    m_flag = &flag;
}

Flag::Listener::~Listener()
{
    if (!m_flag)
        return;
    // Waits out a running set(), so that it cannot call a listener that is already destroyed.
    const std::lock_guard lock(m_flag->m_mutex);
    if (m_previous)
        m_flag->m_newestListeners[m_thread] = m_previous;
    else
        m_flag->m_newestListeners.erase(m_thread);
}

void Flag::Listener::callOnSetForAllUpToThis() const
{
    if (m_previous)
        m_previous->callOnSetForAllUpToThis();
    m_onSet();
}

} // namespace Kiv::Threading

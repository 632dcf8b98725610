#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Vantrel::ChainProcessing {

/// Transform factories in the order of preference: by falling priority, then in the order of registration.
///
/// There is no lock. The process-wide instance is filled at start-up, and each strategy works on a copy of it.
template <typename Factory>
class TransformFactoryRegistry {
public:
    struct Entry {
        int m_priority;
        std::shared_ptr<Factory> m_factory;
    };

    static TransformFactoryRegistry& instance()
    {
        static TransformFactoryRegistry s_transformFactories;
        return s_transformFactories;
    }

    /// A factory may be added more than once.
    void add(std::shared_ptr<Factory> factory, int priority)
    {
        const auto firstLower = std::find_if(m_entries.begin(), m_entries.end(),
                                             [&](const Entry& entry) { return entry.m_priority < priority; });
        m_entries.insert(firstLower, Entry{priority, std::move(factory)});
    }

    /// Removes the first entry that holds this very object, if there is one.
    void remove(const std::shared_ptr<Factory>& factory)
    {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const Entry& entry) { return entry.m_factory == factory; });
        if (found != m_entries.end())
            m_entries.erase(found);
    }

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace Vantrel::ChainProcessing

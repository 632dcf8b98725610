/*
 * Keeps a pool of open source sessions for a composition, behind one mutex. setComposition notes
 * where each source starts to play, registerSource says what to open, and querySourceSession lends
 * an idle session or opens another. returnSourceSession marks it idle again, or drops it once the
 * composition position has passed its last start. The pool thus depends on setCompositionPosition
 * being called as the composition advances.
 */
#include "EditList/EditListSessionManager.h"

#include "EditList/EditListInfoIterator.h"
#include "EditList/TimelineSection.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <algorithm>
#include <list>
#include <map>
#include <mutex>

namespace Vantrel::EditList {
namespace {

using Position = MXF::SDK::Templates::Rational<long long>;

constexpr std::uint64_t defaultSessionsToKeep = 10;

/// A session supplied from outside, seen through a session of its own so that the holder may drop it.
class ProxyMediaSession final : public MediaSessionInternal {
public:
    explicit ProxyMediaSession(const MediaSessionInternal& session)
        : MediaSessionInternal(session.jobDefinition()), m_session(session)
    {
    }

    IReadingObjectsContainer& getContainer() const override { return m_session.getContainer(); }
    bool isEditList() const override { return m_session.isEditList(); }

    // A reference, so the outside session must outlive the proxy; returnSourceSession compares its
    // address to find the entries to free.
    const MediaSessionInternal& m_session;
};

struct ExternalEntry {
    EditSourceID id;
    const MediaSessionInternal* session;
    bool inUse = false;
};

struct StoredEntry {
    EditSourceID id;
    MediaSessionInternal_ptr session;
    // Starts in use, as createSession hands the new session straight to the caller that asked for
    // it.
    bool inUse = true;
};

} // namespace

// Its methods do not lock; the manager's public methods take m_mutex before calling them.
class EditListSessionManager::Impl {
public:
    /// The first start of a section at or after the position, if the source has one.
    std::optional<Position> nextUse(const EditSourceID& id, bool& hasUsage) const
    {
        // A start equal to the position still counts as to come. For starts 0, 10 and 20, position
        // 10 gives 10, position 11 gives 20 and position 21 gives none. hasUsage tells that last
        // case from a source the composition does not name, which gives none as well.
        const auto found = m_sourceUsage.find(id);
        hasUsage = found != m_sourceUsage.end();
        if (!hasUsage)
            return std::nullopt;
        const auto next = std::find_if(found->second.begin(), found->second.end(),
                                       [&](const Position& start) { return !(start < m_compositionPosition); });
        return next == found->second.end() ? std::nullopt : std::optional(*next);
    }

    // Makes room by dropping the session needed latest. A source with no start left goes at once;
    // otherwise the furthest next start loses: at position 5, next starts 8, 30 and 12 drop the
    // one at 30. Entries in use are not spared, but the borrower's shared pointer keeps such a
    // session alive.
    void evictOne()
    {
        if (m_sourceUsage.empty()) {
            m_storedSessions.pop_back();
            return;
        }
        auto victim = m_storedSessions.begin();
        Position best = m_compositionPosition;
        for (auto entry = m_storedSessions.begin(); entry != m_storedSessions.end(); ++entry) {
            bool hasUsage = false;
            const std::optional<Position> next = nextUse(entry->id, hasUsage);
            // A source the composition does not name is only a provisional victim: a later entry
            // with a start beyond the best so far replaces it.
            if (!hasUsage) {
                victim = entry;
            } else if (!next) {
                m_storedSessions.erase(entry);
                return;
            } else if (best < *next) {
                best = *next;
                victim = entry;
            }
        }
        m_storedSessions.erase(victim);
    }

    void store(const EditSourceID& id, MediaSessionInternal_ptr session)
    {
        // The test for an empty list matters when the limit is 0, as evictOne needs an entry to
        // remove; the session just opened is still stored then.
        if (!m_storedSessions.empty() && m_storedSessions.size() >= m_maxSessionsToKeep)
            evictOne();
        m_storedSessions.push_back({id, session, true});
    }

    MediaSessionInternal_ptr createSession(const EditSourceID& id)
    {
        VANTREL_LOG_INFO(L"Creating duplicating source session with ID = '"
                         << id.to_string() << L"'. Current CompositionPosition = " << m_compositionPosition << L".");
        const auto registered = m_registeredSources.find(id);
        KIV_ENFORCE(registered != m_registeredSources.end(), InvalidState,
                    L"Source asset has not yet been registered for the source with ID = '" << id.to_string() << L"'.");
        JobDefinition job;
        job.setupFileBasedInput() = registered->second.asset;
        MediaSessionInternal_ptr session = openMediaSession(job);
        // Set before the session is stored or lent, so no reader gets it while its files still
        // count as growing.
        if (registered->second.files == SourceFiles::AreFinal)
            session->takeInputAsFinal();
        store(id, session);
        return session;
    }

    mutable std::mutex m_mutex;
    std::uint64_t m_maxSessionsToKeep = defaultSessionsToKeep;
    Position m_compositionPosition{0, 1};
    std::map<EditSourceID, std::vector<Position>> m_sourceUsage;
    struct Registered {
        FileBasedAsset asset;
        SourceFiles files = SourceFiles::MayGrow;
    };
    std::map<EditSourceID, Registered> m_registeredSources;
    std::list<ExternalEntry> m_externalSessions;
    std::list<StoredEntry> m_storedSessions;
    std::function<void(const FileBasedAsset&)> m_registrationCheck;
};

EditListSessionManager::EditListSessionManager() : m_impl(std::make_unique<Impl>()) {}

EditListSessionManager::~EditListSessionManager() = default;

std::uint64_t EditListSessionManager::maxSessionsToKeep() const
{
    const std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_maxSessionsToKeep;
}

void EditListSessionManager::setMaxSessionsToKeep(std::uint64_t limit)
{
    const std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_maxSessionsToKeep = limit;
}

void EditListSessionManager::setComposition(EditListInfo_const_ptr composition)
{
    const std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_compositionPosition = Position(0, 1);
    m_impl->m_sourceUsage.clear();
    EditListInfoIterator sections(std::move(composition));
    while (const TimelineSection_ptr section = sections.nextSection()) {
        for (const TimelineSectionSource_ptr& source : section->newSources()) {
            if (source && !source->isFill())
                m_impl->m_sourceUsage[source->sourceID()].push_back(section->startPosition());
        }
    }
}

void EditListSessionManager::setCompositionPosition(const Position& position)
{
    const std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_compositionPosition = position;
}

void EditListSessionManager::setRegistrationCheck(std::function<void(const FileBasedAsset&)> check)
{
    const std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_registrationCheck = std::move(check);
}

void EditListSessionManager::registerSource(const EditSourceID& id, const FileBasedAsset& asset, SourceFiles files)
{
    const std::lock_guard lock(m_impl->m_mutex);
    // Runs first, so a refusal that throws leaves an earlier registration as it was. It runs under
    // the mutex, which is not recursive, so the check must not call this manager.
    if (m_impl->m_registrationCheck)
        m_impl->m_registrationCheck(asset);
    m_impl->m_registeredSources.insert_or_assign(id, Impl::Registered{asset, files});
}

std::vector<std::wstring> EditListSessionManager::registeredFiles() const
{
    const std::lock_guard lock(m_impl->m_mutex);
    std::vector<std::wstring> files;
    for (const auto& [id, registered] : m_impl->m_registeredSources) {
        const FileBasedAsset& asset = registered.asset;
        if (asset.metaFilePath() && *asset.metaFilePath())
            files.emplace_back(asset.metaFilePath());
        for (std::size_t index = 0; index < asset.mediaFilePathsCount(); ++index)
            files.emplace_back(asset.mediaFilePath(index));
    }
    return files;
}

void EditListSessionManager::setExternalSourceSession(const EditSourceID& id, const MediaSessionInternal* session)
{
    const std::lock_guard lock(m_impl->m_mutex);
    auto& externals = m_impl->m_externalSessions;
    if (!session) {
        const auto found = std::find_if(externals.begin(), externals.end(),
                                        [&](const ExternalEntry& entry) { return entry.id == id; });
        if (found != externals.end()) {
            externals.erase(found);
            m_impl->m_registeredSources.erase(id);
        }
        return;
    }
    const auto* asset = dynamic_cast<const FileBasedAsset*>(session->jobDefinition().inputAsset());
    KIV_ENFORCE(asset != nullptr, InvalidFormat,
                L"EditListMediaSession supports only external sessions that have file-based input.");
    // Registered as well, so that a second reader can have a duplicate opened from the same asset
    // while the outside session is lent.
    m_impl->m_registeredSources.insert_or_assign(id, Impl::Registered{*asset});
    externals.push_back({id, session, false});
}

MediaSessionInternal_ptr EditListSessionManager::querySourceSession(const EditSourceID& id)
{
    const std::lock_guard lock(m_impl->m_mutex);
    // Outside sessions come first, then idle pooled ones, and only then a new one. Two readers of
    // one source at the same time therefore get two sessions.
    for (ExternalEntry& entry : m_impl->m_externalSessions) {
        if (entry.id == id && !entry.inUse) {
            entry.inUse = true;
            return Core::makeShared<ProxyMediaSession>(*entry.session);
        }
    }
    for (StoredEntry& entry : m_impl->m_storedSessions) {
        if (entry.id == id && !entry.inUse) {
            entry.inUse = true;
            return entry.session;
        }
    }
    // Opens under the mutex, so other threads' calls wait until it is done.
    return m_impl->createSession(id);
}

void EditListSessionManager::returnSourceSession(const MediaSessionInternal* session)
{
    if (!session)
        return;
    const std::lock_guard lock(m_impl->m_mutex);
    // A proxy is not in the pool: the outside session it wraps is marked idle, and the proxy goes
    // with its last holder.
    if (const auto* proxy = dynamic_cast<const ProxyMediaSession*>(session)) {
        for (ExternalEntry& entry : m_impl->m_externalSessions) {
            if (entry.session == &proxy->m_session)
                entry.inUse = false;
        }
        return;
    }
    auto& stored = m_impl->m_storedSessions;
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&](const StoredEntry& entry) { return entry.session.get() == session; });
    // Not found when evictOne dropped the entry while it was lent; there is nothing left to mark
    // then.
    if (found == stored.end())
        return;
    found->inUse = false;
    bool hasUsage = false;
    // Kept without a composition, with a start still to come, or for a source the composition does
    // not name. nextUse must run before hasUsage is read, since it fills it in.
    if (m_impl->m_sourceUsage.empty() || m_impl->nextUse(found->id, hasUsage) || !hasUsage)
        return;
    VANTREL_LOG_INFO(L"Releasing source session with ID = { "
                     << found->id.to_string()
                     << L" } as it is not going to be used in composition. Current CompositionPosition = "
                     << m_impl->m_compositionPosition << L".");
    stored.erase(found);
}

} // namespace Vantrel::EditList

#pragma once

#include "EditList/EditSourceID.h"
#include "EditList/Forward.h"
#include "Jobs/MediaSessionInternal.h"
#include "platform/MXF/Types/Rational.h"

#include <Vantrel/FileBasedAsset.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantrel::EditList {

/// Hands out one media session per source of a composition to whoever reads that source, and releases the sessions
/// that the composition will not use again, keeping at most `maxSessionsToKeep`. Every query is paired with a return
/// of the same session object. All operations lock the manager, so inner chains may call it from their threads.
class EditListSessionManager {
public:
    EditListSessionManager();
    ~EditListSessionManager();
    EditListSessionManager(const EditListSessionManager&) = delete;
    EditListSessionManager& operator=(const EditListSessionManager&) = delete;

    std::uint64_t maxSessionsToKeep() const;
    void setMaxSessionsToKeep(std::uint64_t limit);

    /// Learns where each source is used; the composition position starts again at 0.
    void setComposition(EditListInfo_const_ptr composition);
    /// Seconds on the composition timeline.
    void setCompositionPosition(const MXF::SDK::Templates::Rational<long long>& position);

    /// Is given each asset that is registered, before any session opens it, and throws to refuse it. Set before use.
    void setRegistrationCheck(std::function<void(const FileBasedAsset&)> check);
    /// Whether the files of a source may still be being written, or are final, as those of a package are.
    enum class SourceFiles { MayGrow, AreFinal };

    /// A copy of the asset behind the source, replacing an earlier one, once the registration check has passed it.
    /// The sessions opened for final files take them as they are (`MediaSessionInternal::takeInputAsFinal`).
    void registerSource(const EditSourceID& id, const FileBasedAsset& asset, SourceFiles files = SourceFiles::MayGrow);
    /// The files that the assets of the sources registered so far name, which the composition reads.
    std::vector<std::wstring> registeredFiles() const;
    /// Makes the source be read through a session that outlives the manager's use of it; null removes it again.
    /// Throws `InvalidFormat` for a session whose input is not file based.
    void setExternalSourceSession(const EditSourceID& id, const MediaSessionInternal* session);

    /// A session for the source, marked in use: a free one, or a new one for the registered asset. Throws
    /// `InvalidState` for a source that must be opened and was never registered.
    MediaSessionInternal_ptr querySourceSession(const EditSourceID& id);
    /// Gives back what a query handed out; null is ignored.
    void returnSourceSession(const MediaSessionInternal* session);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::EditList

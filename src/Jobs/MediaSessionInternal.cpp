/*
 * Keeps a session's job, answers questions about its input from that job and closes a
 * session-bound target at the end. It also holds the process-wide opener through which
 * `openMediaSession` makes sessions.
 */
#include "Jobs/MediaSessionInternal.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"

#include <Vantrel/Exceptions.h>

#include <atomic>

namespace Vantrel {

namespace {
std::atomic<MediaSessionOpener> g_mediaSessionOpener = nullptr;
}

void setMediaSessionOpener(MediaSessionOpener opener)
{
    g_mediaSessionOpener = opener;
}

MediaSessionInternal_ptr openMediaSession(const JobDefinition& job)
{
    // Read once, so that the pointer checked is the pointer called, even if another thread
    // installs a new opener in between.
    const MediaSessionOpener opener = g_mediaSessionOpener;
    KIV_ENFORCE(opener != nullptr, NotImplemented, L"No opener of media sessions is installed.");
    return opener(job);
}

MediaSessionInternal::MediaSessionInternal(const JobDefinition& job) : m_job(job) {}

MediaSessionInternal::~MediaSessionInternal()
{
    // A destructor is `noexcept` by default: an exception that got out of here would end the
    // process.
    try {
        if (const auto* target = dynamic_cast<const ISessionBoundAsset*>(m_job.targetAsset()))
            target->close(*this);
    } catch (const Exceptions::BaseException& error) {
        VANTREL_LOG_ERROR(L"Vantrel exception occurred while updating target file metadata: "
                          << error.what() << L". No metadata will be updated in the target asset.");
    } catch (...) {
        VANTREL_LOG_ERROR(L"Unknown exception occurred while updating target file metadata. "
                          L"No metadata will be updated in the target asset.");
    }
}

std::optional<AssetKind> MediaSessionInternal::inputAssetKind() const
{
    const auto* input = dynamic_cast<const FileBasedAsset*>(m_job.inputAsset());
    return input ? std::optional(input->assetKind()) : std::nullopt;
}

const InputMediaCut* MediaSessionInternal::inputCut() const
{
    return m_job.cutInfo().get();
}

IFormatInput* MediaSessionInternal::formatInput() const
{
    // Null when the container is not an `IFormatInput`. Where `getContainer` throws, as in
    // `MediaSessionGeneric`, this throws as well instead of returning null.
    return dynamic_cast<IFormatInput*>(&getContainer());
}

} // namespace Vantrel

#pragma once

#include "Handlers/JobInput.h"
#include "Jobs/CreatedFiles.h"

#include <Vantrel/JobDefinition.h>
#include <Vantrel/MediaSession.h>

#include <string>
#include <vector>

namespace Vantrel {

/// The base of all sessions: holds the job and leaves the container to the format.
/// The job does not change while a chain runs, so any thread may read it.
class MediaSessionInternal : public MediaSession, public IJobInput {
public:
    explicit MediaSessionInternal(const JobDefinition& job);
    MediaSessionInternal(const MediaSessionInternal&) = delete;
    MediaSessionInternal& operator=(const MediaSessionInternal&) = delete;
    /// Closes a target that is an `ISessionBoundAsset`; a failure is only logged.
    ~MediaSessionInternal() override;

    const JobDefinition& jobDefinition() const override { return m_job; }
    JobDefinition& jobDefinition() override { return m_job; }

    /// Set once a player is made for the session, before any of its threads starts.
    void setScrubbing(bool scrubbing) { m_scrubbing = scrubbing; }
    bool isScrubbing() const { return m_scrubbing; }

    /// What the job's target has made, for taking away again when the job fails.
    CreatedFiles& createdFiles() const { return m_createdFiles; }

    /// Whether the input is rendered from an edit list.
    virtual bool isEditList() const { return false; }

    /// The files that the job reads besides those that its input asset names, such as the sources of a composition,
    /// as far as the input has been described. Any thread may call.
    virtual std::vector<std::wstring> filesReadThroughTheInput() const { return {}; }

    /// Takes the input's files as they are now for whole, where nothing can still be writing them: one that ends
    /// early is then cut short, and is not waited for as a file that may still grow would be.
    virtual void takeInputAsFinal() {}

    std::optional<AssetKind> inputAssetKind() const override;
    const InputMediaCut* inputCut() const override;
    IFormatInput* formatInput() const override;

private:
    JobDefinition m_job;
    bool m_scrubbing = false;
    mutable CreatedFiles m_createdFiles;
};

using MediaSessionInternal_ptr = Core::SharedPtr<MediaSessionInternal>;

/// Opens the session of a job of any format. Edit lists open their sources through it; only the library's factory
/// knows every format, so it installs the opener when the library starts.
using MediaSessionOpener = MediaSessionInternal_ptr (*)(const JobDefinition& job);
void setMediaSessionOpener(MediaSessionOpener opener);
/// Throws `NotImplemented` before the library has started.
MediaSessionInternal_ptr openMediaSession(const JobDefinition& job);

/// A target asset that stays open for as long as the session of its job lives: a file that is edited in place.
class ISessionBoundAsset {
public:
    /// Called by the session's destructor, when only its job is left of it.
    virtual void close(MediaSessionInternal& session) const = 0;

protected:
    ~ISessionBoundAsset() = default;
};

} // namespace Vantrel

#pragma once

#include "OzmFI/ClipReference.h"
#include "platform/Components/UzoPtr.h"

#include <Vantrel/MediaSession.h>
#include <Vantrel/Plugins/Pelk.h>

#include <memory>
#include <vector>

namespace Vantrel {
class MediaSessionInternal;
}

namespace Vantrel::OzmFI {

/// Opens the media files of a file-import session, one feeder a file for the container's lifetime, and creates their
/// container handlers: the one that a clip reference names, or the first registered one that takes the file.
///
/// For one thread at a time. Release the handlers that it gives before the container goes, since it closes the
/// feeders they read.
class OzmFIReadingObjectsContainer final : public IReadingObjectsContainer {
public:
    /// Reads nothing yet. The session is not owned.
    explicit OzmFIReadingObjectsContainer(const MediaSessionInternal* session);
    ~OzmFIReadingObjectsContainer() override;

    /// The handler of the job's input clip, created at the first call; empty when none reads it (asked again then).
    UzoPtr<Pelk::IContainerBase> queryInputContainerHandler();

    /// A new handler for the reference on every call; empty when the named one, or every one, refuses the file.
    UzoPtr<Pelk::IContainerBase> queryContainerHandler(const ClipReference& reference);

    /// The clip reference that the job's meta file holds.
    ClipReference inputClipReference() const;
    UzoPtr<Pelk::IFeeder> queryFeeder(const std::wstring& mediaFilePath);

    static UzoPtr<Pelk::IContainerBase> createContainerHandler(const _uzoUID& id, Pelk::IFeeder& feeder);
    static UzoPtr<Pelk::IContainerBase> createContainerHandlerWithAutodetection(Pelk::IFeeder& feeder);
    /// Probes every handler class on a thread of its own; the handlers that take the file, in enumeration order.
    static std::vector<UzoPtr<Pelk::IContainerBase>> createContainerHandlersWithAutodetection(Pelk::IFeeder& feeder);

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::OzmFI

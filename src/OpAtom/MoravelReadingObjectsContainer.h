#pragma once

#include "Handlers/JobInput.h"

#include <Vantrel/MediaSession.h>

#include <memory>
#include <optional>
#include <string>

namespace Moravel14::Zuvo::Generic {
class ContainerIF;
class MediaIF;
} // namespace Moravel14::Zuvo::Generic

namespace Vantrel {
class JobDefinition;
class MediaSessionInternal;
} // namespace Vantrel

namespace Vantrel::OpAtom {

/// Everything that reads the atom files of one master clip. Each file is opened through the AAF layer the first time
/// its path is asked for, and stays open, with its media and its RegXML document, for as long as the container lives.
/// Paths are keys as the caller gives them: two spellings of one file open it twice.
///
/// The caching operations have no lock: the callers of one session must not overlap them. `rawCreateMediaContainer`
/// touches no cache and may run on any thread. Nothing is cached when an operation fails.
///
/// Apart from those caches, which the descriptions read, the container keeps a complete atom file that a reader opened
/// for the next reader of the same path, once the first is done with it: the sections of a composition that play one
/// clip each read it through readers of their own, and would otherwise parse its files again for every cut.
class MoravelReadingObjectsContainer final : public IReadingObjectsContainer, public IOpAtomInput {
public:
    /// An atom file opened for one reader, and its media, which goes first.
    struct OpenedAtom {
        std::unique_ptr<Moravel14::Zuvo::Generic::ContainerIF> m_container;
        std::unique_ptr<Moravel14::Zuvo::Generic::MediaIF> m_media;
    };

    explicit MoravelReadingObjectsContainer(const JobDefinition& job);
    ~MoravelReadingObjectsContainer() override;

    /// The container of an OP-Atom session. Throws `InvalidElement` for a session of another kind.
    static MoravelReadingObjectsContainer& of(const MediaSessionInternal& session);

    /// Owned by the container. Throws `IOError` for an empty path or a file that cannot be opened.
    Moravel14::Zuvo::Generic::ContainerIF* getMediaContainer(const std::wstring& path);

    /// Owned by the container; with `refresh` a new one replaces, and releases, the one made before.
    /// Throws `OperationNotAllowed` for a container that holds no essence, `IOError` if it gives no media.
    Moravel14::Zuvo::Generic::MediaIF* getMediaIF(const std::wstring& path, bool refresh);

    /// The RegXML export of the file's metadata, shared with the cache; empty if the export gave nothing, in which
    /// case the next call exports again.
    DataIO::QVBufferHolder getRegXMLMetadata(const std::wstring& path) const;

    /// A new container on every call, or null if the file cannot be opened (yet). Throws `InvalidFile` for a damaged
    /// file and `InvalidValue` if no helper can be made.
    static std::unique_ptr<Moravel14::Zuvo::Generic::ContainerIF> rawCreateMediaContainer(const std::wstring& path);

    /// Keeps what a reader opened of a complete file for the next reader of the path; two for each path at most, the
    /// first kept. Any thread.
    void keepOpenedAtom(const std::wstring& path, OpenedAtom atom);
    /// One kept for the path, which then is the caller's; nothing where none is. Any thread.
    std::optional<OpenedAtom> takeOpenedAtom(const std::wstring& path);

    Seconds trackFramePreCharge(const EssenceTrackInfo_ptr& track, const Seconds& timecodeStart,
                                const Seconds& duration, const Seconds& inPoint) override;
    DataIO::QVBufferHolder trackDescriptorRegXML(const EssenceTrackInfo& track) override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::OpAtom

#pragma once

#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/Identification.h"
#include "platform/MXF/DataIO/Slice.h"

#include <chrono>
#include <memory>

namespace Moravel14::Zuvo::Generic {

/// Where and how a media file is written.
struct MediaStorage {
    /// Essence is held back, without a copy, until it fills all the buffers.
    struct Settings {
        std::uint64_t writeCacheSize = 1 << 20;
        std::uint64_t writeCacheMaxBufferCount = 1;
    };

    std::wstring mediaFolder;
    std::wstring creatingFolder = {}; ///< The sub-folder that holds the file until it is closed; empty for none.
    Settings settings = {};
};

class IMediaWriterListener {
public:
    virtual ~IMediaWriterListener() = default;

    /// Called, from `write` or `finalize`, each time the header is about to be written. The descriptor holds what the
    /// essence has shown, and keeps what the listener changes. A failure passes on to the writer's caller.
    virtual void headerMetadataSerializing(MXF::SDK::Metadata::Structural::FileDescriptor& descriptor) = 0;
};

/// Writes the OP-Atom file (ST 390) of one track of a file list: the master mob with all its tracks, the physical mob,
/// this track's file mob and its essence, which is clip-wrapped if it is PCM or has frames of one size.
///
/// Life cycle: settings, `attachToFilelist`, `writeUserProductInfo`, `write` for each edit unit, `finalize`; then the
/// caller may trim the tracks; `close`, `updateFilelist`. The header is first written with the first edit unit or, for
/// MPEG-2 and AVC, the second. One thread at a time uses it. Failures throw `IOError` or `InvalidEssence`, and calls
/// out of turn `OperationNotAllowed`. A writer that is destroyed without `close` leaves an unfinished file.
class MediaWriterIF {
public:
    /// The track, which must have a source clip, and its file list must outlive the writer.
    MediaWriterIF(MediaTrack& track, MediaStorage storage);
    ~MediaWriterIF();

    /// May be null.
    void setListener(IMediaWriterListener* listener);

    /// Off, essence passes that breaks the rules of its format but can still be described.
    void setEssenceParserValidation(bool enabled);

    /// How often what has been written is made visible to readers. Refused if it is shorter than an edit unit.
    bool setFlushPeriod(std::chrono::milliseconds period);

    /// Creates the file, and its folders, under a new name that it derives from the clip's.
    void attachToFilelist(const Filelist& filelist);

    /// Without the folder; empty until the file is created.
    const std::wstring& fileName() const;

    /// False if the product UID is malformed or the header has been written.
    bool writeUserProductInfo(const UserProductInfo& product);

    /// The bytes are not copied and must not change.
    void write(MXF::SDK::DataIO::Slice editUnit);

    /// How many edit units at the start were left out. This writer leaves out none, not even the leading B pictures of
    /// an open group: the pre-charge covers them, and a stream at whose start no decoder can begin is refused.
    static constexpr std::int64_t queryLeadingEditUnits() { return 0; }

    /// Ends the essence and sets the length of the track's source clip, also if it throws. A second call does nothing.
    void finalize();

    /// Finalises, writes the footer and the header with the file list as it is now, and moves the file to the media
    /// folder. It does nothing for a file that is closed or was never created.
    void close();

    /// Makes the file's final place the locator of the track's descriptor.
    void updateFilelist();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Moravel14::Zuvo::Generic

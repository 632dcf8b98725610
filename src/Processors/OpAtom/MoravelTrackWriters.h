#pragma once

#include "Model/Forward.h"
#include "platform/AAF/Media/MediaWriterIF.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace Vantrel {
class FileWritingPolicy;
}

namespace Vantrel::Processors::OpAtom {

/// The target processor's handle on the OP-Atom file of one track: it owns the media writer, feeds it edit units,
/// counts them, and copies the track's metadata into the file's descriptor each time the header is written.
///
/// Life cycle: constructed closed; `init` opens the media writer; the processor attaches it to the file list, which
/// creates the file, and clears `m_closed`; `writeEditUnit` for each unit; the processor finalises and closes it, or
/// the destructor closes it, logging what fails. Used by the processor's thread only.
class MoravelTrackWriterBase : public Moravel14::Zuvo::Generic::IMediaWriterListener {
public:
    using Slice = MXF::SDK::DataIO::Slice;
    using MediaTrack = Moravel14::Zuvo::Generic::MediaTrack;

    MoravelTrackWriterBase(EssenceTrackInfo_const_ptr trackInfo, MediaTrack& mediaTrack);
    ~MoravelTrackWriterBase() override;

    void headerMetadataSerializing(MXF::SDK::Metadata::Structural::FileDescriptor& descriptor) override;

    /// The kind with which the file-writing policy is asked for this file's cache.
    virtual std::int32_t fileEssenceKind() const = 0;
    /// Whether the pre-charge goes into the origin of the file mob's track rather than into the master mob's offset.
    virtual bool setPrechargeAsTrackOrigin() const { return false; }
    /// The header has been written with all that the track's metadata needs, and the file is open.
    virtual bool initialized() const { return m_headerMetadataSerialized && !m_closed; }
    /// False, writing nothing, once the writer has all the units that it takes. A missing unit is `std::nullopt`.
    virtual bool writeEditUnit(std::optional<Slice> slice) = 0;

    /// Creates the media writer, on the media folder and its sub-folder "creatingFolder", with the policy's cache
    /// and flush period. The policy may be null.
    void init(const FileWritingPolicy* policy, const std::wstring& mediaFolder, const std::wstring& creatingFolder);

    const EssenceTrackInfo& trackInfo() const { return *m_essenceTrackInfo; }

    /// The index, in the media track, of its source clip. Throws `InvalidState` if it has none.
    std::size_t sourceClipSegment() const;

    std::wstring m_mediaFolder;
    std::wstring m_creatingFolder;
    std::wstring m_mediaFileName;
    bool m_headerMetadataSerialized = false;
    bool m_finalized = false;
    bool m_closed = true;
    MediaTrack* m_mediaTrack;
    std::unique_ptr<Moravel14::Zuvo::Generic::MediaWriterIF> m_mediaWriter;
    std::uint64_t m_maxEditUnits = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_writtenEditUnits = 0;

protected:
    /// Hands the unit to the media writer unless the limit is reached; true if it did.
    bool writeEditUnitCore(std::optional<Slice> slice);

private:
    const EssenceTrackInfo_const_ptr m_essenceTrackInfo;
};

class MoravelPictureTrackWriter final : public MoravelTrackWriterBase {
public:
    MoravelPictureTrackWriter(PictureTrackInfo_const_ptr trackInfo, MediaTrack& mediaTrack);

    void headerMetadataSerializing(MXF::SDK::Metadata::Structural::FileDescriptor& descriptor) override;
    std::int32_t fileEssenceKind() const override;
    bool setPrechargeAsTrackOrigin() const override;
    /// An MPEG-2 long-GOP stream shows all of what it is only after some units, so its header counts from the 16th.
    bool initialized() const override { return MoravelTrackWriterBase::initialized() && m_enoughEditUnitsWritten; }
    bool writeEditUnit(std::optional<Slice> slice) override;

private:
    const PictureTrackInfo_const_ptr m_trackInfo;
    bool m_enoughEditUnitsWritten;
};

class MoravelSoundTrackWriter final : public MoravelTrackWriterBase {
public:
    MoravelSoundTrackWriter(SoundTrackInfo_const_ptr trackInfo, MediaTrack& mediaTrack);

    void headerMetadataSerializing(MXF::SDK::Metadata::Structural::FileDescriptor& descriptor) override;
    std::int32_t fileEssenceKind() const override;
    bool writeEditUnit(std::optional<Slice> slice) override;

private:
    const SoundTrackInfo_const_ptr m_trackInfo;
};

class MoravelDataTrackWriter final : public MoravelTrackWriterBase {
public:
    MoravelDataTrackWriter(DataTrackInfo_const_ptr trackInfo, MediaTrack& mediaTrack);

    std::int32_t fileEssenceKind() const override;
    bool writeEditUnit(std::optional<Slice> slice) override;
};

} // namespace Vantrel::Processors::OpAtom

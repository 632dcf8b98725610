/*
 * Hands the edit units of one target track to a media writer of its own, after checks that depend
 * on the kind of essence. `init` has to come before the first unit, as it makes the media writer
 * and registers the track writer as its listener. Each `writeEditUnit` then checks its slice and
 * passes it to `writeEditUnitCore`, which keeps the limit and the count for all kinds. While the
 * header is serialised, the media writer calls back, and the picture and sound writers translate
 * their track info into the descriptor.
 */
#include "Processors/OpAtom/MoravelTrackWriters.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/OpAtom/MetadataTranslationVisitors.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "platform/AAF/Types/Exceptions.h"

#include <Vantrel/Features.h>
#include <Vantrel/FileWritingPolicy.h>

namespace Vantrel::Processors::OpAtom {

namespace Moravel = Moravel14::Zuvo::Generic;
using Picture = PictureTrackInfoHandler;
using Sound = SoundTrackInfoHandler;

namespace {

/// Until then an MPEG-2 long-GOP stream may still change what its descriptor says.
constexpr std::uint64_t describingEditUnits = 16;

// A missing slice and a slice of zero bytes count alike.
bool hasBytes(const std::optional<MXF::SDK::DataIO::Slice>& slice)
{
    return slice && slice->size() > 0;
}

// A null pointer from the policy means that it sets no value for this kind of essence; the default
// of the storage settings then stays.
Moravel::MediaStorage::Settings cacheSettings(const FileWritingPolicy& policy, FileWritingPolicy::EssenceKind kind)
{
    Moravel::MediaStorage::Settings settings;
    if (const Core::UInt64* pageSize = policy.fileSystemIOPageSize(kind))
        settings.writeCacheSize = *pageSize;
    if (const Core::UInt64* pages = policy.fileSystemIOMaxPagesCount(kind))
        settings.writeCacheMaxBufferCount = *pages;
    return settings;
}

} // namespace

// The media track is kept by address, so it must outlive the writer.
MoravelTrackWriterBase::MoravelTrackWriterBase(EssenceTrackInfo_const_ptr trackInfo, MediaTrack& mediaTrack)
    : m_mediaTrack(&mediaTrack), m_essenceTrackInfo(std::move(trackInfo))
{
}

// The last resort for a writer that was not closed before. Failures are only logged, since an
// exception that leaves a destructor ends the process.
MoravelTrackWriterBase::~MoravelTrackWriterBase()
{
    if (m_closed)
        return;
    m_closed = true;
    // Null where `init` never got as far as making it, so there is nothing to close.
    if (!m_mediaWriter)
        return;
    try {
        // The derived part is already destroyed here, so a callback during the close could no
        // longer reach its override.
        m_mediaWriter->setListener(nullptr);
        m_mediaWriter->close();
    } catch (const Moravel::Exceptions::BaseException& exception) {
        VANTREL_LOG_ERROR(L"Unhandled exception occurred while closing OpAtom track writer for "
                          << m_mediaFileName << L": " << exception.what() << L".");
    } catch (...) {
        VANTREL_LOG_ERROR(L"Unknown unhandled exception occurred while closing OpAtom track writer for "
                          << m_mediaFileName << L".");
    }
}

void MoravelTrackWriterBase::headerMetadataSerializing(MXF::SDK::Metadata::Structural::FileDescriptor&)
{
    m_headerMetadataSerialized = true;
}

void MoravelTrackWriterBase::init(const FileWritingPolicy* policy, const std::wstring& mediaFolder,
                                  const std::wstring& creatingFolder)
{
    m_mediaFolder = mediaFolder;
    m_creatingFolder = creatingFolder;
    Moravel::MediaStorage storage{.mediaFolder = m_mediaFolder, .creatingFolder = m_creatingFolder};
    // `fileEssenceKind` is virtual: called from the base constructor, it would not reach the
    // derived class.
    if (policy)
        storage.settings = cacheSettings(*policy, static_cast<FileWritingPolicy::EssenceKind>(fileEssenceKind()));

    m_mediaWriter = std::make_unique<Moravel::MediaWriterIF>(*m_mediaTrack, std::move(storage));
    // Set before any unit is written, so that the callback for the header is not missed.
    m_mediaWriter->setListener(this);
    if (Utilities::Config::instance().disableEssenceParserValidation())
        m_mediaWriter->setEssenceParserValidation(false);
    // A period of zero leaves the media writer's own setting. A rejected period is logged and the
    // writing goes on.
    if (policy && policy->flushPeriod() != 0) {
        const std::uint64_t period = policy->flushPeriod();
        if (!m_mediaWriter->setFlushPeriod(std::chrono::milliseconds(period)))
            VANTREL_LOG_WARN(
                L"MoravelOpAtomTargetProcessor rejected setting specified FileWritingPolicy::flushPeriod of "
                << period << L"ms.");
    }
}

// Gives the first segment that is not filler: 1 for a filler followed by a clip. Throws where
// there are no segments or all are filler.
std::size_t MoravelTrackWriterBase::sourceClipSegment() const
{
    const auto& segments = m_mediaTrack->segments();
    for (std::size_t index = 0; index < segments.size(); ++index) {
        if (!segments[index].isFiller())
            return index;
    }
    KIV_THROW(InvalidState, L"MediaTrack doesn't have a SourceClip segment.");
}

// False means that the track has reached its limit and the unit was dropped; the target's
// iteration then counts the track as done. With a limit of 100, the 100th unit is still written
// and gives true, and the next gives false.
bool MoravelTrackWriterBase::writeEditUnitCore(std::optional<Slice> slice)
{
    if (m_writtenEditUnits >= m_maxEditUnits)
        return false;
    KIV_ENFORCE(slice.has_value(), IOError, L"Null slice is not expected to be passed to MoravelBufferAdapter ctor.");
    m_mediaWriter->write(std::move(*slice));
    // Counted after the write, so a unit whose write throws is not included.
    ++m_writtenEditUnits;
    return true;
}

// The base gets a copy of the pointer before the member takes it by move. The flag reads the
// member, which must therefore be declared before it.
MoravelPictureTrackWriter::MoravelPictureTrackWriter(PictureTrackInfo_const_ptr trackInfo, MediaTrack& mediaTrack)
    : MoravelTrackWriterBase(trackInfo, mediaTrack), m_trackInfo(std::move(trackInfo)),
      m_enoughEditUnitsWritten(!Picture::isXDCAM(*m_trackInfo) && !Picture::isXDCAMLike(*m_trackInfo))
{
}

void MoravelPictureTrackWriter::headerMetadataSerializing(MXF::SDK::Metadata::Structural::FileDescriptor& descriptor)
{
    if (!initialized()) {
        PictureMetadataTranslationVisitor visitor(m_trackInfo);
        visitor.dispatch(descriptor);
    }
    MoravelTrackWriterBase::headerMetadataSerializing(descriptor);
}

std::int32_t MoravelPictureTrackWriter::fileEssenceKind() const
{
    return FileWritingPolicy::VIDEO_ESSENCE;
}

bool MoravelPictureTrackWriter::setPrechargeAsTrackOrigin() const
{
    if (Picture::isAVCLongGOP(*m_trackInfo))
        return true;
    if (Picture::isXDCAM(*m_trackInfo) || Picture::isXDCAMLike(*m_trackInfo))
        return Utilities::isFeatureActive(Utilities::Features::SET_XDCAM_PRECHARGE_WITH_ORIGIN);
    return false;
}

bool MoravelPictureTrackWriter::writeEditUnit(std::optional<Slice> slice)
{
    KIV_ENFORCE(hasBytes(slice), IOError, L"Empty edit unit is not expected to be written to the picture track.");
    const bool written = writeEditUnitCore(std::move(slice));
    // Once true, it stays true. For XDCAM it turns true with the 16th unit; refused units do not
    // raise the count, so a limit below 16 leaves it false.
    m_enoughEditUnitsWritten = m_enoughEditUnitsWritten || m_writtenEditUnits >= describingEditUnits;
    return written;
}

MoravelSoundTrackWriter::MoravelSoundTrackWriter(SoundTrackInfo_const_ptr trackInfo, MediaTrack& mediaTrack)
    : MoravelTrackWriterBase(trackInfo, mediaTrack), m_trackInfo(std::move(trackInfo))
{
}

void MoravelSoundTrackWriter::headerMetadataSerializing(MXF::SDK::Metadata::Structural::FileDescriptor& descriptor)
{
    if (!initialized()) {
        SoundMetadataTranslationVisitor visitor(m_trackInfo);
        visitor.dispatch(descriptor);
    }
    MoravelTrackWriterBase::headerMetadataSerializing(descriptor);
}

std::int32_t MoravelSoundTrackWriter::fileEssenceKind() const
{
    return FileWritingPolicy::AUDIO_ESSENCE;
}

// PCM needs bytes in every unit, and MPEG-1 audio may lack them only at edit rates above 30. Other
// formats pass unchecked, though a missing slice still throws in `writeEditUnitCore` while the
// track is below its limit.
bool MoravelSoundTrackWriter::writeEditUnit(std::optional<Slice> slice)
{
    if (Sound::isPCMAudio(*m_trackInfo)) {
        KIV_ENFORCE(hasBytes(slice), IOError,
                    L"Empty edit unit is not expected to be written to the uncompressed sound track.");
    } else if (Sound::isMPEG1Audio(*m_trackInfo) && !hasBytes(slice)) {
        // At high edit rates an edit unit may be shorter than one audio frame, and then holds none.
        KIV_ENFORCE(m_trackInfo->m_editRate > 30, NotEnoughData,
                    L"MoravelOpAtomTargetProcessor::nextIteration - zero slice retrieved");
        // The core rejects a missing slice but takes an empty one, which still counts as an edit
        // unit. At 50 units per second a unit lasts 20 ms, while an MPEG-1 Layer II frame at 48
        // kHz lasts 24 ms.
        if (!slice)
            slice.emplace();
    }
    return writeEditUnitCore(std::move(slice));
}

MoravelDataTrackWriter::MoravelDataTrackWriter(DataTrackInfo_const_ptr trackInfo, MediaTrack& mediaTrack)
    : MoravelTrackWriterBase(std::move(trackInfo), mediaTrack)
{
}

std::int32_t MoravelDataTrackWriter::fileEssenceKind() const
{
    return FileWritingPolicy::DATA_ESSENCE;
}

// The check comes before that of the limit, so an empty unit throws even when the track takes no
// more.
bool MoravelDataTrackWriter::writeEditUnit(std::optional<Slice> slice)
{
    KIV_ENFORCE(hasBytes(slice), IOError, L"Empty edit unit is not expected to be written to the data track.");
    return writeEditUnitCore(std::move(slice));
}

} // namespace Vantrel::Processors::OpAtom

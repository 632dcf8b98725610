// The creation of the files, and the alignment of all tracks to the master (picture) track.
#include "AAF/FilelistCreator.h"
#include "Core/TimeUtils.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/OpAtom/MoravelOpAtomTargetProcessorImpl.h"
#include "Processors/OpAtom/OpAtomDescriptorCreator.h"

namespace Vantrel::Processors::OpAtom {

namespace Moravel = Moravel14::Zuvo::Generic;
using Moravel::TrackKind;

namespace {

// Searches the tracks in order and returns a reference to the first one with an equal index, so
// the file list has to outlive the result. A miss throws instead of giving null, which lets
// createTrackWriters use the result unchecked.
Moravel::MediaTrack& locateTrack(Moravel::Filelist& filelist, const Moravel::TrackIndex& index)
{
    for (Moravel::MediaTrack& track : filelist.tracks()) {
        if (track.trackIndex() == index)
            return track;
    }
    KIV_THROW(InvalidState, L"The file list has no media track for the target track.");
}

// Turns seconds into edit units, for example 1/5 s at 25 units per second into 5. The optional is
// dereferenced without a test, so callers check has_value() first.
std::int64_t unitsOf(const std::optional<MXF::SDK::Templates::Rational<long long>>& seconds,
                     const MXF::SDK::Templates::Rational<int>& editRate)
{
    return Core::convertSecondsToUnits(*seconds, {editRate.numerator(), editRate.denominator()});
}

// A negative count is raised to 0, so the subtractions in alignTracks never see one.
std::int64_t leadingEditUnits(const Moravel::MediaWriterIF&)
{
    return std::max<std::int64_t>(Moravel::MediaWriterIF::queryLeadingEditUnits(), 0);
}

} // namespace

// The order follows what each step needs: the writers look up their tracks in the file list, and
// openMediaFiles adds paths to the asset created just before it. An exception on the way leaves
// m_initialized untouched.
void MoravelOpAtomTargetProcessor::Impl::initialize()
{
    if (m_aborted)
        return;

    AAF::FilelistCreator creator;
    creator.setFileWritingPolicy(m_fileWritingPolicy ? &*m_fileWritingPolicy : nullptr);
    long long ewcMaxDuration = 0;
    m_filelist = creator.createFilelist(OpAtomDescriptorCreator(), *m_targetAssetInfo, ewcMaxDuration, false);

    createTrackWriters(ewcMaxDuration);
    if (m_optimizeForReadWhileWrite) {
        // A negative duration becomes 0 before the cast, because it would otherwise turn into a
        // huge unsigned limit.
        for (const auto& [index, writer] : m_trackWriters)
            writer->m_maxEditUnits = static_cast<std::uint64_t>(std::max<long long>(ewcMaxDuration, 0));
        updateEWCMetadata(false);
    }

    m_resultingAsset = createMediaAsset(true);
    openMediaFiles();
    m_initialized = true;
    checkMetadataInitialized();
    notifyMediaAssetLocationChanged(m_optimizeForReadWhileWrite);
}

// Stores each writer under the track's position in the asset, the same key that
// m_inputTrackSources uses. Media tracks are looked up differently, by kind and by the channels
// counted so far within that kind: sound tracks of 2, 1 and 2 channels are looked up as sound 0, 2
// and 3.
void MoravelOpAtomTargetProcessor::Impl::createTrackWriters(long long)
{
    std::uint32_t pictures = 0;
    std::uint32_t sounds = 0;
    std::uint32_t data = 0;
    const auto& tracks = m_targetAssetInfo->m_tracks;
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        const EssenceTrackInfo_ptr& track = tracks[index];
        TrackWriter_ptr writer;
        Moravel::MediaTrack* mediaTrack = nullptr;
        switch (track->m_trackType) {
        case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
            mediaTrack = &locateTrack(*m_filelist, {TrackKind::Picture, pictures});
            pictures += mediaTrack->monoChannelsCount();
            writer = std::make_shared<MoravelPictureTrackWriter>(std::dynamic_pointer_cast<PictureTrackInfo>(track),
                                                                 *mediaTrack);
            // With several picture tracks the last one becomes the master.
            m_masterTrackWriter = writer;
            break;
        case TrackInfo::ASSETINFO_TRACKTYPE_SOUND:
            mediaTrack = &locateTrack(*m_filelist, {TrackKind::Sound, sounds});
            sounds += mediaTrack->monoChannelsCount();
            writer = std::make_shared<MoravelSoundTrackWriter>(std::dynamic_pointer_cast<SoundTrackInfo>(track),
                                                               *mediaTrack);
            break;
        case TrackInfo::ASSETINFO_TRACKTYPE_DATA:
            mediaTrack = &locateTrack(*m_filelist, {TrackKind::Data, data});
            data += mediaTrack->monoChannelsCount();
            writer =
                std::make_shared<MoravelDataTrackWriter>(std::dynamic_pointer_cast<DataTrackInfo>(track), *mediaTrack);
            break;
        // Without the throw the writer would still be null at the init() call below.
        default: KIV_THROW(InvalidValue, L"Unexpected track type.");
        }
        writer->init(m_fileWritingPolicy ? &*m_fileWritingPolicy : nullptr, m_mediaFolder, m_creatingFolder);
        m_trackWriters[index] = std::move(writer);
    }
}

// Needs m_resultingAsset, which receives the path of each file as it is opened. The first failure
// stops the loop and is passed on, so markCreatingFolder() runs only when all files have opened.
void MoravelOpAtomTargetProcessor::Impl::openMediaFiles()
{
    const Moravel::UserProductInfo product{m_companyName, m_productName, m_productVersion, m_productUID};
    for (const auto& [index, writer] : m_trackWriters) {
        try {
            writer->m_mediaWriter->attachToFilelist(*m_filelist);
            // A name set here tells the handler below that the attach succeeded and that the path
            // has to be listed even if a later step fails.
            writer->m_mediaFileName = writer->m_mediaWriter->fileName();
            registerMediaFile(writer->m_mediaFileName);
            // Cleared before the product info is written, so a failure there leaves the writer
            // marked as open.
            writer->m_closed = false;
            const bool result = writer->m_mediaWriter->writeUserProductInfo(product);
            KIV_ENFORCE(result, InvalidFormat, L"Couldn't write user product info.");
        } catch (...) {
            // The resulting asset lists every file that exists.
            if (!writer->m_mediaFileName.empty())
                m_resultingAsset->pushBackMediaFilePath(createMediaFileLocator(writer->m_mediaFileName, true).c_str());
            throw;
        }
        m_resultingAsset->pushBackMediaFilePath(createMediaFileLocator(writer->m_mediaFileName, true).c_str());
    }
    markCreatingFolder();
}

// Finds the master's index by comparing writer pointers, then looks for the input source under
// that index. The result is null when no source is registered for it.
DataIO::ElementUnitSource_ptr MoravelOpAtomTargetProcessor::Impl::masterTrackSource() const
{
    for (const auto& [index, writer] : m_trackWriters) {
        if (writer == m_masterTrackWriter) {
            const auto found = m_inputTrackSources.find(index);
            return found == m_inputTrackSources.end() ? nullptr : found->second;
        }
    }
    return nullptr;
}

// Feeds the master track until its writer reports itself initialized, and only then asks for the
// leading units that alignTracks needs. A source that has already ended on entry leaves the tracks
// unaligned.
void MoravelOpAtomTargetProcessor::Impl::initializeMasterTrackWriter()
{
    const DataIO::ElementUnitSource_ptr masterSource = masterTrackSource();
    if (masterSource->endOfStream())
        return;

    for (const auto& [index, writer] : m_trackWriters) {
        if (writer == m_masterTrackWriter)
            m_trackWritten = index;
    }
    bool hasWritten = false;
    while (!m_masterTrackWriter->initialized() && !masterSource->endOfStream()) {
        std::optional<DataIO::ElementUnit> unit = masterSource->read();
        // An empty unit only ends the loop. It becomes an error further down, if nothing was
        // written and the stream still goes on.
        if (!unit || unit->size() == 0)
            break;
        m_masterTrackWriter->writeEditUnit(unit->contiguousBuffer());
        hasWritten = true;
    }
    // The exchange sets the flag and returns its old value, so a stream that ends this early is
    // not finalized a second time here.
    if (masterSource->endOfStream() && !std::exchange(m_masterTrackWriter->m_finalized, true))
        m_masterTrackWriter->m_mediaWriter->finalize();

    if (!hasWritten) {
        if (masterSource->endOfStream())
            return;
        // The end of the stream was ruled out just above, so the condition is false and this
        // throws.
        KIV_ENFORCE(masterSource->endOfStream(), IOError,
                    L"Unexpected empty slice writing to master track during initialization.");
    }
    alignTracks(leadingEditUnits(*m_masterTrackWriter->m_mediaWriter));
}

// With a master pre-charge of 5 and 2 leading units the remainder is 3 and the timecode stays: the
// master gets origin 3, and another track with pre-charge 5 drops 2 units to reach 3 as well. With
// pre-charge 2 and 5 leading units the timecode moves on by 3 and the master's origin is 0.
void MoravelOpAtomTargetProcessor::Impl::alignTracks(std::int64_t leading)
{
    const EssenceTrackInfo& master = m_masterTrackWriter->trackInfo();
    KIV_ENFORCE(master.m_framePreCharge.has_value(), InvalidValue, L"Frame precharge was not set in track");
    const std::int64_t preCharge = unitsOf(master.m_framePreCharge, master.m_editRate);

    // Leading units beyond the pre-charge start the clip later. Worked out from the timecode as it was before any
    // alignment, so that a second attempt moves nothing twice.
    if (!m_unalignedStartingTC)
        m_unalignedStartingTC = m_filelist->GetStartingTC();
    const Moravel::TimeCode& unaligned = *m_unalignedStartingTC;
    Moravel::TimeCode startingTC(unaligned.GetFPS(), unaligned.GetDrop(),
                                 unaligned.Position64() + std::max<std::int64_t>(leading - preCharge, 0));
    if (unaligned.GetEditRate())
        startingTC.SetEditRate(*unaligned.GetEditRate());
    m_filelist->SetStartingTC(startingTC);

    const std::int64_t masterRemainder = preCharge - leading;
    for (const auto& [index, source] : m_inputTrackSources) {
        const TrackWriter_ptr& writer = m_trackWriters.at(index);
        const EssenceTrackInfo& track = writer->trackInfo();
        KIV_ENFORCE(track.m_framePreCharge.has_value(), InvalidValue,
                    L"Frame precharge was not set in track " << index);
        const std::int64_t trackPreCharge = unitsOf(track.m_framePreCharge, track.m_editRate);

        std::int64_t origin = trackPreCharge;
        if (writer == m_masterTrackWriter) {
            origin = std::max<std::int64_t>(masterRemainder, 0);
        } else if (masterRemainder >= 0 && trackPreCharge > masterRemainder) {
            // The track gives up the units that it has before the master's first.
            std::int64_t& discarded = m_discardedUnits[index];
            // The count lives in a member, so a repeated call goes on from the units already
            // dropped.
            while (discarded < trackPreCharge - masterRemainder && !source->endOfStream()) {
                source->read();
                ++discarded;
            }
            // If the source ended early, the origin reflects what was really dropped: pre-charge 5
            // with 1 of 2 units dropped gives 4.
            origin = trackPreCharge - discarded;
        }

        Moravel::MediaTrack& mediaTrack = *writer->m_mediaTrack;
        // The writer decides which of the two fields carries the origin; the other one is not
        // touched.
        if (writer->setPrechargeAsTrackOrigin())
            mediaTrack.setFileSlotOrigin(origin);
        else
            mediaTrack.setSegmentStartTime(origin);
    }
}

} // namespace Vantrel::Processors::OpAtom

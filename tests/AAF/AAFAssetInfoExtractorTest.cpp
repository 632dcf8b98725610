/*
 * Checks how an AAF master clip is turned into an `AssetInfo`. Most tests build a file list in
 * memory, often with `makeClip`, serialise it with `savedClip`, open the bytes as a file object
 * and compare the extractor's description with what went in. Some change the stored metadata
 * between writing and serialising, to get files that the authoring classes do not write by
 * themselves. The warning queue belongs to the whole process, so tests that count warnings drain
 * it first. The fixture near the end takes the longer way through a job definition and a file on
 * disk.
 */
#include "AAF/AAFAssetInfoExtractor.h"
#include "AAF/AAFAssetInfoExtractorImpl.h"

#include "Jobs/MediaSessionGeneric.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/XML/XMLManager.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/SchemaHelper.h"
#include "Utilities/WarningQueue.h"
#include "platform/AAF/Authoring/Composition.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/Helper.h"
#include "platform/Components/UzoPtr.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Types/Factories.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/AAFFile.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/MetadataExtractor.h>

#include <boost/crc.hpp>

#include <fstream>
#include <random>

namespace {

using namespace Vantrel;
namespace Moravel = Moravel14::Zuvo::Generic;
namespace Providers = Moravel::Descriptors::Providers;
using Moravel::MediaSegment;
using Moravel::MediaTrack;
using Moravel::TrackKind;
using Vantrel::AAF::AAFAssetInfoExtractor;
using Rational32 = MXF::SDK::Templates::Rational32;
using Rational64 = MXF::SDK::Templates::Rational64;
using MXF::SDK::Types::UUID;

constexpr Rational32 rate25{25, 1};
// The frame count of 10:00:00:00 at 25 frames a second, which is 900000.
constexpr std::int64_t tenHours = 10 * 3600 * 25;

// What a test may vary in the clip of `makeClip`. The defaults give a picture and a sound track of
// 100 frames, or 4 seconds, with no filler.
struct ClipShape {
    std::int64_t leadingFiller = 0;
    bool secondPictureFileCollides = false; ///< A second picture file whose ID has the first one's checksum.
    bool soundInsideTheAAF = false;         ///< As an editor's import keeps it, in the AAF file itself.
    Rational32 soundRate = rate25;          ///< Of the sound's master slot, which other writers give in samples.
    std::int64_t soundLength = 100;         ///< In edit units of that rate.
};

/// A picture and a stereo sound track, 50 frames into a tape that starts at 10:00:00:00.
Moravel::Filelist makeClip(const ClipShape& shape = {})
{
    // Each track is given by its kind, its slot ID and its physical track number. The two sound
    // slots 2 and 3 are therefore sound tracks 1 and 2 of the tape.
    Moravel::PhysicalMobDescription tape{.mobName = L"TAPE 7",
                                         .timecode = Moravel::TimeCode(25, false, tenHours),
                                         .tracks = {{TrackKind::Picture, 1, 1},
                                                    {TrackKind::Sound, 2, 1},
                                                    {TrackKind::Sound, 3, 2},
                                                    {TrackKind::Timecode, 4, 1}}};
    // The timecode of 50 frames is where the clip starts within the tape, so with the tape's own
    // timecode the start is expected at 900000 + 50 frames.
    Moravel::Filelist clip(Moravel::TimeCode(25, false, 50), L"Interview", rate25, tape);

    // Adds one picture track, played from tape slot 1, whose file mob has the given ID. The
    // collision case calls it a second time with a changed ID.
    const auto addPicture = [&](const Moravel::MobID& fileMobID) {
        MediaSegment picture{.length = 100, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
        // What a media writer would fill in from the essence.
        const auto descriptor = Providers::DVDescriptorProvider(rate25, Providers::DVClass::DVBased50);
        descriptor->storedWidth(720);
        descriptor->storedHeight(288);
        descriptor->frameLayout(1);
        descriptor->videoLineMap.assign({23, 335});
        descriptor->aspectRatio(Rational32(16, 9));
        picture.mediaDescriptor = descriptor;
        // The picture's locator is an escaped file URL and the sound's a plain path, so one clip
        // covers both forms. Here %20 stands for a space and %C3%A4 for the two UTF-8 bytes of one
        // letter.
        Moravel::Descriptors::addLocator(*picture.mediaDescriptor, L"file:///media/Clip%2001/V%C3%A4.mxf");
        MediaTrack& track = clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, rate25));
        track.setOwnerMobID(fileMobID);
        // Segments play in the order in which they are added, so the filler has to go in before
        // the picture to delay it.
        if (shape.leadingFiller)
            track.AddSegment(MediaSegment::filler(shape.leadingFiller));
        track.AddSegment(picture);
    };
    addPicture(Moravel::MobID::createUnique());

    MediaSegment sound{.length = shape.soundLength, .sourceMobID = tape.mobID};
    // One stereo track comes from two mono tape slots, and the description must list both.
    sound.setSourceSlotIDs({2, 3});
    sound.mediaDescriptor = Providers::PCMDescriptorProvider({48000, 1}, 24, 2);
    Moravel::Descriptors::addLocator(*sound.mediaDescriptor, L"/media/Clip 01/A1.mxf");
    // Changes just the descriptor's container label; the locator stays, so the refusal cannot come
    // from a missing path.
    if (shape.soundInsideTheAAF)
        sound.mediaDescriptor->essenceContainer(Moravel::Descriptors::essenceInTheAAF);
    clip.insertTrack(MediaTrack({TrackKind::Sound, 0}, shape.soundRate, 2)).AddSegment(sound);

    if (shape.secondPictureFileCollides) {
        // Changing the ID by the bits of the generator polynomial keeps its CRC-32.
        std::array<std::uint8_t, 32> bytes;
        // The copy starts from the first picture's file mob ID, so the picture must have been
        // inserted before this point.
        std::copy_n(clip.tracks().front().ownerMobID().buffer(), 32, bytes.begin());
        constexpr std::uint8_t generator[] = {0x41, 0x06, 0x71, 0xdb, 0x01};
        // A CRC is linear, so adding a multiple of its generator to a message of the same length
        // leaves the remainder alone. Where the pattern is placed does not matter for that; here
        // it changes bytes 20 to 24 of the 32.
        for (std::size_t i = 0; i < std::size(generator); ++i)
            bytes[20 + i] ^= generator[i];
        addPicture(Moravel::MobID(bytes.data(), bytes.size()));
    }

    // A number, a text and an empty text: the description must give them all as text, in this
    // order, and must not drop the empty one.
    clip.SetSubATTR(Moravel::userAttributeGroup, L"Take", std::int64_t{-5});
    clip.SetSubATTR(Moravel::userAttributeGroup, L"Scene", std::wstring(L"12A"));
    clip.SetSubATTR(Moravel::userAttributeGroup, L"Empty", std::wstring());
    return clip;
}

// Gives the AAF bytes of the clip, so that the extractor sees what survives the writing and not
// the objects in memory.
std::vector<std::uint8_t> savedClip(const Moravel::Filelist& clip)
{
    Moravel::ContainerIF container;
    clip.PutIntoFile(container);
    return container.serialize();
}

// Takes the extractor from the caller, who may have set a notifier or a master mob on it and may
// use it again for further files. The file object is adopted, and lives until the extraction has
// returned.
AssetInfo_ptr describeBytes(const std::vector<std::uint8_t>& bytes, AAFAssetInfoExtractor& extractor)
{
    const auto file = UzoPtr<IAAFFile>::adopt(createAAFFile(bytes.data(), bytes.size()));
    return extractor.extract(file.inArg(), false);
}

AssetInfo_ptr describe(const Moravel::Filelist& clip)
{
    AAFAssetInfoExtractor extractor;
    return describeBytes(savedClip(clip), extractor);
}

// A missing index or a track of the other kind throws, by `at` or by the reference cast, so the
// test fails instead of reading a wrong object.
template <class Track>
const Track& trackAt(const AssetInfo& assetInfo, std::size_t index)
{
    return dynamic_cast<const Track&>(*assetInfo.m_tracks.at(index));
}

TEST(AAFAssetInfoExtractor, DescribesAMasterClipWithItsSourceAndFiles)
{
    const Moravel::Filelist clip = makeClip();
    const AssetInfo_ptr assetInfo = describe(clip);

    EXPECT_EQ(assetInfo->m_containerKind, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    // 100 frames at 25 a second are 4 seconds; durations are compared in seconds, not in frames.
    EXPECT_EQ(assetInfo->m_duration, Rational64(4));
    EXPECT_EQ(assetInfo->m_materialID, clip.GetID().umid());
    EXPECT_EQ(assetInfo->m_materialName, L"Interview");
    EXPECT_EQ(assetInfo->m_startTimecode.toFrameCounter(), tenHours + 50);
    EXPECT_EQ(assetInfo->m_startTimecode.frameRate(), 25);

    const SourceInfo& source = assetInfo->m_sourceInfo;
    EXPECT_EQ(source.m_physicalSourceID, clip.physicalMobDescription().mobID.umid());
    EXPECT_EQ(source.m_physicalSourceName, L"TAPE 7");
    EXPECT_EQ(source.m_physicalSourceDescriptor, SourceInfo::TapeDescriptor);
    // The tape has four slots, but its timecode slot is described separately, which leaves the
    // picture and the two sounds.
    ASSERT_EQ(source.m_physicalSourceTracks.size(), 3u);
    EXPECT_EQ(source.m_physicalSourceTracks[2]->m_physicalTrackNumber, 2u);
    ASSERT_TRUE(source.m_physicalSourceTimecodeTrack);
    EXPECT_EQ(source.m_physicalSourceTimecodeTrack->m_trackID, 4u);
    EXPECT_EQ(source.m_physicalSourceTimecodeTrack->m_timecode.toFrameCounter(), tenHours);

    ASSERT_EQ(assetInfo->m_tracks.size(), 2u);
    const auto& picture = trackAt<PictureTrackInfo>(*assetInfo, 0);
    EXPECT_EQ(picture.m_trackID, 1u);
    EXPECT_EQ(picture.m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50);
    EXPECT_EQ(picture.m_mediaFile, L"/media/Clip 01/V\u00e4.mxf");
    EXPECT_EQ(picture.m_packageUID, clip.tracks()[0].ownerMobID().umid());
    EXPECT_EQ(picture.m_physicalSourceTrackIDs, std::vector<std::uint32_t>{1});
    EXPECT_EQ(picture.m_preFillerLength, Rational64(0));
    const auto& sound = trackAt<SoundTrackInfo>(*assetInfo, 1);
    EXPECT_EQ(sound.m_trackID, 2u);
    EXPECT_EQ(sound.m_channelsCount, 2u);
    EXPECT_EQ(sound.m_mediaFile, L"/media/Clip 01/A1.mxf");
    // The stereo track names both of its tape slots, in channel order.
    EXPECT_EQ(sound.m_physicalSourceTrackIDs, (std::vector<std::uint32_t>{2, 3}));

    ASSERT_EQ(assetInfo->m_taggedValues.size(), 3u);
    EXPECT_EQ(assetInfo->m_taggedValues[0], TaggedValue(L"Take", L"-5"));
    EXPECT_EQ(assetInfo->m_taggedValues[1], TaggedValue(L"Scene", L"12A"));
    EXPECT_EQ(assetInfo->m_taggedValues[2], TaggedValue(L"Empty", L""));
}

/// Earlier writers gave the file slots of PCM the clip's frame rate: the clip's AAF with its sound file mobs so.
std::vector<std::uint8_t> withSoundFileSlotsAtFrameRate(const Moravel::Filelist& clip)
{
    using namespace MXF::SDK::Metadata::Structural;
    Moravel::ContainerIF container;
    clip.PutIntoFile(container);
    int changed = 0;
    for (SourcePackage* package : container.metadata().sets<SourcePackage>()) {
        // Other file mobs, such as the picture's, keep their slots as they were written.
        if (!dynamic_cast<WAVEAudioEssenceDescriptor*>(package->descriptor()))
            continue;
        for (TimelineTrack* track : getAllEssenceTracks(*package)) {
            // Copied before the track's rate is overwritten below, because each conversion still
            // needs the old one.
            const Rational32 samples = *track->editRate();
            // At 48000 samples and 25 frames a second a frame has 1920 samples, so a length of
            // 192000 becomes 100.
            const auto inFrames = [&](std::int64_t units) { return Moravel::convertUnits(units, samples, rate25); };
            track->editRate(rate25);
            track->origin(inFrames(track->origin().value_or(0)));
            // The origin, both durations and the start position are counted in the track's edit
            // units. Leaving one unconverted would make the file contradict itself.
            track->sequence()->duration(inFrames(*track->sequence()->duration()));
            SourceClip& stored = *firstSourceClip(*track);
            stored.duration(inFrames(*stored.duration()));
            stored.startPosition(inFrames(stored.startPosition().value_or(0)));
            ++changed;
        }
    }
    // Without a changed slot, the comparison with the unchanged file would pass and prove nothing.
    EXPECT_GT(changed, 0);
    return container.serialize();
}

// Writes the whole description as XML, so that two of them can be compared at once instead of
// field by field.
std::string documentOf(const AssetInfo& asset)
{
    std::ostringstream xml;
    Kiv::XML::XMLManager::serialize(asset, Utilities::SchemaHelper::assetInfoSchemaDescriptors(), L"AssetInfo", xml);
    return xml.str();
}

TEST(AAFAssetInfoExtractor, SoundFileSlotsCountingFramesOrSamplesDescribeTheSameClip)
{
    // Without pictures the sound's file slot places the clip on its tape.
    const Moravel::Filelist soundOnly = [] {
        // The tape has no picture slot: sound is slot 1 and timecode slot 2.
        const Moravel::PhysicalMobDescription tape{.timecode = Moravel::TimeCode(25, false, tenHours),
                                                   .tracks = {{TrackKind::Sound, 1, 1}, {TrackKind::Timecode, 2, 1}}};
        Moravel::Filelist clip(Moravel::TimeCode(25, false, 50), L"Sound", rate25, tape);
        MediaSegment sound{.length = 30, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
        sound.mediaDescriptor = Providers::PCMDescriptorProvider({48000, 1}, 24, 1);
        clip.insertTrack(MediaTrack({TrackKind::Sound, 0}, rate25)).AddSegment(sound);
        return clip;
    }();
    const Moravel::Filelist pictureAndSound = makeClip();
    // The first clip has a picture to place it on the tape and the second has only sound, so both
    // ways of finding the start are compared.
    for (const Moravel::Filelist* clip : {&pictureAndSound, &soundOnly}) {
        AAFAssetInfoExtractor extractor;
        const AssetInfo_ptr inSamples = describeBytes(savedClip(*clip), extractor);
        // The same clip again, with its sound file slots rewritten to count frames. The extractor
        // is shared, so nothing kept from the first file may show in the second.
        const AssetInfo_ptr inFrames = describeBytes(withSoundFileSlotsAtFrameRate(*clip), extractor);
        EXPECT_EQ(documentOf(*inFrames), documentOf(*inSamples));
        EXPECT_EQ(inSamples->m_startTimecode.toFrameCounter(), tenHours + 50);
        // The described rate is the master track's 25, even where the file slot counts samples.
        EXPECT_EQ(inSamples->m_tracks.back()->m_editRate, rate25);
    }
}

TEST(AAFAssetInfoExtractor, LeadingFillerMovesTheStartBack)
{
    const AssetInfo_ptr assetInfo = describe(makeClip({.leadingFiller = 10}));
    const auto& picture = trackAt<PictureTrackInfo>(*assetInfo, 0);
    // Ten frames of filler at 25 a second are 10/25 = 2/5 of a second.
    EXPECT_EQ(picture.m_preFillerLength, Rational64(2, 5));
    EXPECT_EQ(picture.m_postFillerLength, Rational64(0));
    // The file's media begins 10 frames after the clip, which still starts where the file list put it.
    EXPECT_EQ(assetInfo->m_startTimecode.toFrameCounter(), tenHours + 50);
    // The picture track is the longest, with 10 frames of filler and 100 of picture.
    EXPECT_EQ(assetInfo->m_duration, Rational64(110, 25));
}

TEST(AAFAssetInfoExtractor, FileSlotsWithTheSameChecksumStayApart)
{
    const Moravel::Filelist clip = makeClip({.secondPictureFileCollides = true});
    // The CRC-32 of a mob ID followed by slot ID 1 as four bytes, lowest first. Two file slots for
    // which it agrees could not be told apart by that checksum.
    const auto checksum = [](const Moravel::MobID& id) {
        boost::crc_32_type crc;
        crc.process_bytes(id.buffer(), id.length());
        const std::uint8_t slotID[] = {1, 0, 0, 0};
        crc.process_bytes(slotID, sizeof slotID);
        return crc.checksum();
    };
    const Moravel::MobID& first = clip.tracks()[0].ownerMobID();
    // The colliding picture was inserted after the sound, so it is the third track and not the
    // second.
    const Moravel::MobID& second = clip.tracks()[2].ownerMobID();
    // These two lines check the premise: different IDs with equal checksums. If they failed, the
    // expectations below would say nothing about collisions.
    ASSERT_NE(first, second);
    ASSERT_EQ(checksum(first), checksum(second));

    const AssetInfo_ptr assetInfo = describe(clip);
    ASSERT_EQ(assetInfo->m_tracks.size(), 3u);
    EXPECT_EQ(assetInfo->m_tracks[0]->m_trackID, 1u);
    // Each picture must lead back to its own file mob; mixing up the two slots would give both
    // tracks one package ID.
    EXPECT_EQ(assetInfo->m_tracks[0]->m_packageUID, first.umid());
    EXPECT_EQ(assetInfo->m_tracks[2]->m_trackID, 3u);
    EXPECT_EQ(assetInfo->m_tracks[2]->m_packageUID, second.umid());
}

TEST(AAFAssetInfoExtractor, RefusesCompositions)
{
    Moravel::ContainerIF container;
    // The container gets a complete master clip as well as the composition, so the refusal is not
    // for want of a clip.
    makeClip().PutIntoFile(container);
    Moravel::Composition{.name = L"Edit"}.PutIntoFile(container);
    const std::vector<std::uint8_t> bytes = container.serialize();
    AAFAssetInfoExtractor extractor;
    EXPECT_THROW_MESSAGE(describeBytes(bytes, extractor), Exceptions::NotImplemented,
                         L"AAFAssetInfoExtractor cannot handle AAFs representing Compositions.");

    // A chosen master mob is described whatever else the file holds.
    const std::unique_ptr<Moravel::ContainerIF> opened =
        Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(bytes);
    // The choice stays with the extractor, so the same bytes that were refused above are now
    // described.
    extractor.setMasterMobID(opened->GetMasterMobIDs().front());
    EXPECT_EQ(describeBytes(bytes, extractor)->m_materialName, L"Interview");
    // A fresh ID matches no mob in the file. The extractor must then fail and not fall back to the
    // one master clip that is there.
    extractor.setMasterMobID(Moravel::MobID::createUnique());
    EXPECT_THROW_MESSAGE(describeBytes(bytes, extractor), Exceptions::InvalidElement,
                         L"Could not find the requested MasterMob with the referenced MobID in the AAF.");
}

TEST(AAFAssetInfoExtractor, RefusesEssenceKeptInsideTheAAF)
{
    const Moravel::Filelist clip = makeClip({.soundInsideTheAAF = true});
    // The sound is the last track of this clip, so the message must name its file mob and not the
    // picture's.
    EXPECT_THROW_MESSAGE(describe(clip), Exceptions::NotImplemented,
                         L"The file mob '" + clip.tracks().back().ownerMobID().umid().toString() +
                             L"' keeps its essence inside the AAF file, which is not read: only essence in OP-Atom "
                             L"files is.");
}

TEST(AAFAssetInfoExtractor, PrivatePicturePropertiesSurviveTheAAF)
{
    Moravel::PhysicalMobDescription tape{.timecode = Moravel::TimeCode(25, false, tenHours),
                                         .tracks = {{TrackKind::Picture, 1, 1}}};
    Moravel::Filelist clip(Moravel::TimeCode(25, false, 0), L"VC-3", rate25, tape);
    MediaSegment picture{.length = 25, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    // The picture has no alpha, yet an alpha property is set on it further down.
    const auto descriptor = Providers::VC3DescriptorProvider(rate25, false);
    descriptor->storedWidth(1920);
    descriptor->storedHeight(1080);
    descriptor->frameLayout(0);
    descriptor->aspectRatio(Rational32(16, 9));
    descriptor->zuvoVCID(1237);
    descriptor->zuvoAlphaPremultiplied(false);
    // The first fraction is the horizontal position, expected back as -8/9. Fractions that differ
    // from one another show up an exchange of fields.
    descriptor->zuvoValidBox(MXF::SDK::Types::BoundsBox{{-8, 9}, {-1, 2}, {16, 9}, {1, 1}});
    picture.mediaDescriptor = descriptor;
    clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, rate25)).AddSegment(picture);

    // Before the handlers drop an alpha property of a picture without alpha.
    const std::unique_ptr<Moravel::ContainerIF> container =
        Moravel::CreateHelper(Moravel::ContainerIF::TYPE_AAF).OpenContainer(savedClip(clip));
    AssetInfo assetInfo;
    // The implementation is called on the container directly, which leaves out the later steps of
    // `extract`.
    AAFAssetInfoExtractor::Impl().fillAssetInfo(assetInfo, *container);
    const auto& track = trackAt<PictureTrackInfo>(assetInfo, 0);
    EXPECT_EQ(track.m_vcid, 1237u);
    EXPECT_EQ(track.m_pictureEssenceEncoding, PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_VC3_1237);
    EXPECT_EQ(track.m_alphaPremultiplied, false);
    ASSERT_TRUE(track.m_validBox);
    EXPECT_EQ(track.m_validBox->m_positionX, Rational32(-8, 9));
    EXPECT_EQ(track.m_displayAspectRatio, Rational32(16, 9));
}

TEST(AAFAssetInfoExtractor, TimecodeOfThePhysicalSource)
{
    // Makes a mono sound clip that starts 50 frames into the given source, so the cases below
    // differ only in the source's tracks.
    const auto clipFrom = [](const Moravel::PhysicalMobDescription& tape) {
        Moravel::Filelist clip(Moravel::TimeCode(25, false, 50), L"Clip", rate25, tape);
        MediaSegment sound{.length = 25, .sourceMobID = tape.mobID, .sourceMobSlotID = 2};
        sound.mediaDescriptor = Providers::PCMDescriptorProvider({48000, 1}, 24, 1);
        clip.insertTrack(MediaTrack({TrackKind::Sound, 0}, rate25)).AddSegment(sound);
        return clip;
    };

    // Of two timecode tracks, the one of physical track 1 counts.
    TestSupport::LogCapture log;
    AssetInfo_ptr assetInfo = describe(clipFrom({.timecode = Moravel::TimeCode(25, false, tenHours),
                                                 .tracks = {{TrackKind::Picture, 1, 1},
                                                            {TrackKind::Sound, 2, 1},
                                                            {TrackKind::Timecode, 5, 2},
                                                            {TrackKind::Timecode, 6, 1}}}));
    // Neither of the two timecode tracks is counted here, which leaves the picture and the sound.
    EXPECT_EQ(assetInfo->m_sourceInfo.m_physicalSourceTracks.size(), 2u);
    // Track 5 comes first in the source, but it has physical number 2, so track 6 is chosen.
    EXPECT_EQ(assetInfo->m_sourceInfo.m_physicalSourceTimecodeTrack->m_trackID, 6u);
    EXPECT_TRUE(log.contains(Kiv::Log::Level::Warn, L"contains more than one timecode track"));
    EXPECT_EQ(assetInfo->m_startTimecode.toFrameCounter(), tenHours + 50);

    // Without one, the master mob's is counted back to the start of the source.
    assetInfo = describe(clipFrom({.tracks = {{TrackKind::Picture, 1, 1}, {TrackKind::Sound, 7, 1}}}));
    const auto& derived = *assetInfo->m_sourceInfo.m_physicalSourceTimecodeTrack;
    // The track made up for the source takes the ID after the highest one there: 7 + 1 = 8.
    EXPECT_EQ(derived.m_trackID, 8u);
    EXPECT_EQ(derived.m_physicalTrackNumber, 1u);
    // The master starts at 50 and the clip lies 50 frames into its source, so the source starts at
    // 50 - 50 = 0.
    EXPECT_EQ(derived.m_timecode.toFrameCounter(), 0);
    EXPECT_EQ(assetInfo->m_startTimecode.toFrameCounter(), 50);

    // A master timecode earlier than the clip's start in its source would put the source before midnight.
    const AAFAssetInfoExtractor::Impl impl;
    // An offset of 2 seconds is 50 edit units at 25 a second. Counting back from 10 would give
    // -40, which no timecode can hold.
    EXPECT_THROW_MESSAGE(impl.timecodeTrackFromMaster(Moravel::TimeCode(25, false, 10, rate25), 2, rate25, 1),
                         Exceptions::InvalidValue,
                         L"MasterMob timecode counter '10' needs to be bigger than or equal to the offset from Master "
                         L"to Physical Mob '50'. The AAF gives the clip's source no timecode of its own, so the "
                         L"source's is counted back from the master clip's by the 50 edit units at which the clip "
                         L"starts in its source, and would start before 00:00:00:00: the AAF needs a timecode track in "
                         L"its physical source mob, or a master mob timecode of 50 frames or more.");
}

TEST(AAFAssetInfoExtractor, StartTimecodeArithmetic)
{
    const AAFAssetInfoExtractor::Impl impl;
    const Moravel::TimeCode ntsc(30, true, 1000, Rational32(30000, 1001));
    // The offset is given in seconds. 1001/30000 of a second is exactly one frame at this rate, so
    // the counter moves from 1000 to 1001, and back to 999 for the negative offset.
    EXPECT_EQ(impl.computeStartTimecode({}, ntsc, Rational64(1001, 30000)).toFrameCounter(), 1001);
    EXPECT_EQ(impl.computeStartTimecode({}, ntsc, Rational64(-1001, 30000)).toFrameCounter(), 999);
    EXPECT_TRUE(impl.computeStartTimecode({}, ntsc, 0).dropFrame());
    // The master timecode is taken as it is, and the physical one must know its rate.
    const Moravel::TimeCode master(25, false, 77, Rational32(25));
    // The offset of one second would add 25 frames to a physical timecode; the master's 77 must
    // stay 77.
    EXPECT_EQ(impl.computeStartTimecode(master, {}, Rational64(1)).toFrameCounter(), 77);
    // With neither timecode the result is undefined and not an error; the caller has to check for
    // it.
    EXPECT_FALSE(impl.computeStartTimecode({}, {}, 0).isDefined());
    // This holds even though a master timecode is given that could have been used alone.
    EXPECT_THROW_MESSAGE(impl.computeStartTimecode(master, Moravel::TimeCode(25, false, 0), 0),
                         Exceptions::InvalidFormat, L"Physical Source Timecode doesn't have Edit Rate set.");

    // A day and more stays in the counter; the rate, where there is one, names the base.
    const MXF::SDK::Utils::TimeCode converted =
        impl.convertTimecode(Moravel::TimeCode(30, false, 3 * 24 * 3600 * 25, Rational32(25)));
    EXPECT_EQ(converted.frameRate(), 25);
    EXPECT_EQ(converted.toFrameCounter(), 3 * 24 * 3600 * 25);
}

TEST(AAFAssetInfoExtractor, TracksOfOneFileShareItsDescription)
{
    // Two sound tracks of one plug-in linked file, which a multiple descriptor names once.
    Moravel::PhysicalMobDescription tape{.timecode = Moravel::TimeCode(25, false, tenHours),
                                         .tracks = {{TrackKind::Sound, 1, 1}, {TrackKind::Sound, 2, 2}}};
    Moravel::Filelist clip(Moravel::TimeCode(25, false, 0), L"Linked", rate25, tape);
    const Moravel::MobID fileMobID = Moravel::MobID::createUnique();
    // Both descriptors get this one identifier, since they stand for the same media.
    const UUID guid = MXF::SDK::Types::Factories::UID::generateUUID();
    for (const Moravel::SlotID slotID : {1u, 2u}) {
        MediaSegment sound{.length = 50, .sourceMobID = tape.mobID, .sourceMobSlotID = slotID};
        auto descriptor = Providers::PCMDescriptorProvider({48000, 1}, 24, 1);
        descriptor->zuvoMediaContainerGUID(guid);
        descriptor->zuvoMediaContainer(L"Plug-in media");
        Moravel::Descriptors::addLocator(*descriptor, L"/media/linked.mov");
        sound.mediaDescriptor = descriptor;
        MediaTrack& track = clip.insertTrack(MediaTrack({TrackKind::Sound, slotID - 1}, rate25));
        // The common owner puts both tracks into one file mob, as two slots of it; without it they
        // would not be tracks of one file.
        track.setOwnerMobID(fileMobID);
        track.AddSegment(sound);
    }

    const AssetInfo_ptr assetInfo = describe(clip);
    // The container identifier on the descriptors makes this a linked clip, where the same kind of
    // clip without one is an ordinary master clip.
    EXPECT_EQ(assetInfo->m_containerKind, AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET);
    EXPECT_EQ(assetInfo->m_mediaContainerGUID, guid);
    EXPECT_EQ(assetInfo->m_mediaContainer, L"Plug-in media");
    ASSERT_EQ(assetInfo->m_tracks.size(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(assetInfo->m_tracks[i]->m_trackID, i + 1);
        EXPECT_EQ(assetInfo->m_tracks[i]->m_mediaFile, L"/media/linked.mov");
        EXPECT_EQ(assetInfo->m_tracks[i]->m_packageUID, fileMobID.umid());
        // What the tracks do not share is their source: the first comes from tape slot 1 and the
        // second from slot 2.
        EXPECT_EQ(assetInfo->m_tracks[i]->m_physicalSourceTrackIDs, std::vector<std::uint32_t>{i + 1});
    }
}

TEST(AAFAssetInfoExtractor, OneTrackCarriesTheSoundThatNamesNoTrack)
{
    // Two sound tracks of one file whose descriptors link no track.
    const auto describeLinked = [](std::uint32_t channels) {
        Moravel::PhysicalMobDescription tape{.timecode = Moravel::TimeCode(25, false, tenHours),
                                             .tracks = {{TrackKind::Sound, 1, 1}, {TrackKind::Sound, 2, 2}}};
        Moravel::Filelist clip(Moravel::TimeCode(25, false, 0), L"Interleaved", rate25, tape);
        const Moravel::MobID fileMobID = Moravel::MobID::createUnique();
        for (const Moravel::SlotID slotID : {1u, 2u}) {
            MediaSegment sound{.length = 50, .sourceMobID = tape.mobID, .sourceMobSlotID = slotID};
            // The channel count is that of the descriptor, whereas the file mob has two tracks in
            // either case.
            sound.mediaDescriptor = Providers::PCMDescriptorProvider({48000, 1}, 24, channels);
            Moravel::Descriptors::addLocator(*sound.mediaDescriptor, L"/media/interleaved.mxf");
            MediaTrack& track = clip.insertTrack(MediaTrack({TrackKind::Sound, slotID - 1}, rate25));
            track.setOwnerMobID(fileMobID);
            track.AddSegment(sound);
        }
        Moravel::ContainerIF container;
        clip.PutIntoFile(container);
        // The links are cleared in the written metadata, before it is serialised, so the file no
        // longer tells which track a descriptor belongs to.
        for (auto* sound : container.metadata().sets<Moravel::Descriptors::GenericSoundEssenceDescriptor>())
            sound->linkedTrack(std::nullopt);
        AAFAssetInfoExtractor extractor;
        return describeBytes(container.serialize(), extractor);
    };

    const AssetInfo_ptr assetInfo = describeLinked(2);
    // The two channels are described by the first track alone; describing both tracks would count
    // the same sound twice.
    ASSERT_EQ(assetInfo->m_tracks.size(), 1u);
    EXPECT_EQ(assetInfo->m_tracks.front()->m_trackID, 1u);
    // A third channel cannot be shared out over the two tracks, so the clip is refused.
    EXPECT_THROW_MESSAGE(describeLinked(3), Exceptions::OperationNotAllowed,
                         L"Maximum 2 channels are allowed in sound descriptor without linked slot id.");
}

TEST(AAFAssetInfoExtractor, MasterTrackLayouts)
{
    // The segments are appended, so they follow the picture that `makeClip` has already put into
    // its first track.
    const auto withPicture = [](std::vector<MediaSegment> around) {
        Moravel::Filelist clip = makeClip();
        MediaTrack& picture = clip.tracks().front();
        for (MediaSegment& segment : around)
            picture.AddSegment(std::move(segment));
        return clip;
    };
    // Three segments, of which two are filler: too many fillers for one source clip.
    EXPECT_THROW_MESSAGE(describe(withPicture({MediaSegment::filler(5), MediaSegment::filler(5)})),
                         Exceptions::InvalidFormat, L"and a srcClip.");
    // With four segments the number itself is refused, by another exception than for three.
    EXPECT_THROW_MESSAGE(
        describe(withPicture({MediaSegment::filler(5), MediaSegment::filler(5), MediaSegment::filler(5)})),
        Exceptions::InvalidElementLength, L"and a srcClip");

    Moravel::Filelist preCharged = makeClip();
    preCharged.tracks().front().setFileSlotOrigin(2);
    // An origin of 2 frames in the file slot is 2/25 of a second that comes before the clip.
    EXPECT_EQ(describe(preCharged)->m_tracks.front()->m_essencePreCharge, Rational64(2, 25));

    const AssetInfo_ptr trailing = describe(withPicture({MediaSegment::filler(5)}));
    EXPECT_EQ(trailing->m_tracks.front()->m_postFillerLength, Rational64(1, 5));
    // The 5 frames of trailing filler belong to the clip: 100 + 5 = 105 frames, although the sound
    // has only 100.
    EXPECT_EQ(trailing->m_duration, Rational64(105, 25));

    // A spanned clip is the second segment of each track, and as long as the plug-in media that holds it.
    const auto spannedOf = [](bool linked) {
        Moravel::Filelist clip(
            Moravel::TimeCode(25, false, 0), L"Span", rate25,
            {.timecode = Moravel::TimeCode(25, false, tenHours), .tracks = {{TrackKind::Sound, 1, 1}}});
        MediaSegment sound{.length = 40, .sourceMobID = clip.physicalMobDescription().mobID, .sourceMobSlotID = 1};
        sound.mediaDescriptor = Providers::PCMDescriptorProvider({48000, 1}, 24, 1);
        if (linked)
            sound.mediaDescriptor->zuvoMediaContainerGUID(MXF::SDK::Types::Factories::UID::generateUUID());
        MediaTrack& track = clip.insertTrack(MediaTrack({TrackKind::Sound, 0}, rate25));
        track.AddSegment(MediaSegment::filler(60));
        track.AddSegment(sound);
        clip.SetSubATTR({}, L"_SPANNED_CLIP_FILLER_REMOVED", std::int64_t{1});
        return clip;
    };
    const AssetInfo_ptr span = describe(spannedOf(true));
    // The 60 frames of filler count neither in the duration nor as filler ahead of the sound,
    // unlike filler in a clip without the marker.
    EXPECT_EQ(span->m_duration, Rational64(40, 25));
    EXPECT_EQ(span->m_tracks.front()->m_preFillerLength, Rational64(0));
    EXPECT_THROW_MESSAGE(describe(spannedOf(false)), Exceptions::InvalidElement,
                         L"Spanned file has no OZM Linked track.");

    // A spanned clip must have two segments a track; with one the marker is ignored.
    Moravel::Filelist spanned = makeClip();
    // Both tracks of this clip have a single segment, so the marker does not fit it.
    spanned.SetSubATTR({}, L"_SPANNED_CLIP_FILLER_REMOVED", std::int64_t{1});
    TestSupport::LogCapture log;
    EXPECT_EQ(describe(spanned)->m_duration, Rational64(4));
    // One warning for the clip, although it has two tracks. The duration above is the usual 4
    // seconds.
    EXPECT_EQ(log.lines(Kiv::Log::Level::Warn).size(), 1u);
    EXPECT_TRUE(log.contains(L"and only one segment; ignoring the _SPANNED_CLIP_FILLER_REMOVED."));
}

/// As editors play a master clip, it lasts as long as its longest track, also where the slots of its sound count
/// samples; a track that ends before the clip does plays black or silence to the clip's end, not what its file holds
/// beyond the track.
TEST(AAFAssetInfoExtractor, AClipLastsAsLongAsItsLongestTrackAndTheOthersAreFilledToItsEnd)
{
    constexpr Rational32 samples{48000, 1};
    // The picture lasts 100 frames in each case. At 1920 samples a frame, 90 * 1920 samples end 10
    // frames early, which leaves 10/25 = 2/5 of a second to fill. With 110 * 1920 the sound sets
    // the duration, 110/25 = 22/5, and the picture is filled instead. A surplus or a lack of 700
    // samples is less than a frame and changes nothing.
    const struct {
        const char* name;
        Rational32 soundRate;
        std::int64_t soundLength;
        Rational64 duration, picturePostFiller, soundPostFiller;
    } cases[] = {
        {"sound in frames that ends first", rate25, 90, {4}, {0}, {2, 5}},
        {"sound in samples that ends first", samples, 90 * 1920, {4}, {0}, {2, 5}},
        {"sound in samples that outlasts the pictures", samples, 110 * 1920, {22, 5}, {2, 5}, {0}},
        // The odd samples of a frame make no frame of black.
        {"sound in samples that outlasts the pictures by part of a frame", samples, 100 * 1920 + 700, {4}, {0}, {0}},
        {"sound in samples that ends a few samples early", samples, 100 * 1920 - 700, {4}, {0}, {0}},
    };
    for (const auto& [name, soundRate, soundLength, duration, picturePostFiller, soundPostFiller] : cases) {
        SCOPED_TRACE(name);
        const AssetInfo_ptr clip = describe(makeClip({.soundRate = soundRate, .soundLength = soundLength}));
        EXPECT_EQ(clip->m_duration, duration);
        EXPECT_EQ(clip->m_tracks.at(0)->m_postFillerLength, picturePostFiller);
        EXPECT_EQ(clip->m_tracks.at(1)->m_postFillerLength, soundPostFiller);
        // Sound that ends early is filled at its end; its start must not move.
        EXPECT_EQ(clip->m_tracks.at(1)->m_preFillerLength, Rational64(0));
    }
}

TEST(AAFAssetInfoExtractor, PrecomputesWithoutTimecodeStartAtZeroWhereTheToggleAllows)
{
    // An imported source that has a picture slot but no timecode slot.
    Moravel::PhysicalMobDescription source{.kind = Moravel::PhysicalMobDescription::Kind::Import,
                                           .tracks = {{TrackKind::Picture, 1, 1}}};
    // The master's timecode is left undefined as well, so there is nothing from which a start
    // could be counted.
    Moravel::Filelist clip(Moravel::TimeCode(), L"Rendered", rate25, source);
    MediaSegment picture{.length = 10, .sourceMobID = source.mobID, .sourceMobSlotID = 1};
    auto descriptor = Providers::DVDescriptorProvider(rate25, Providers::DVClass::DVBased50);
    descriptor->storedWidth(720);
    descriptor->storedHeight(288);
    descriptor->frameLayout(1);
    descriptor->aspectRatio(Rational32(4, 3));
    picture.mediaDescriptor = descriptor;
    clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, rate25)).AddSegment(picture);
    clip.SetSubATTR({}, Moravel::mobKindAttribute, std::int64_t{1});

    // Checked before the toggle below is set, because the refusal is what happens without it.
    EXPECT_THROW_MESSAGE(describe(clip), Exceptions::InvalidElement,
                         L"Couldn't find any timecode track in the both Master and Physical Mobs.");
    // Holds until the end of the test, so it covers the second description and does not reach
    // other tests.
    const TestSupport::ScopedFeature allowed(L"ALLOW_TIMECODELESS_PRECOMPUTES");
    const AssetInfo_ptr assetInfo = describe(clip);
    EXPECT_EQ(assetInfo->m_startTimecode.toFrameCounter(), 0);
    EXPECT_EQ(assetInfo->m_startTimecode.frameRate(), 25);
    EXPECT_EQ(assetInfo->m_sourceInfo.m_physicalSourceDescriptor, SourceInfo::ImportDescriptor);
    ASSERT_TRUE(assetInfo->m_sourceInfo.m_physicalSourceTimecodeTrack);
    // The source still gets a timecode track, with the ID after that of its picture slot: 1 + 1 =
    // 2.
    EXPECT_EQ(assetInfo->m_sourceInfo.m_physicalSourceTimecodeTrack->m_trackID, 2u);
}

// Counts the warnings it is given and keeps their texts as strings of its own, so they can be read
// after the warnings are gone. The other events are ignored.
class WarningRecorder final : public IEventNotifier {
public:
    void onProgress(const IProgress&, Core::Int64) override {}
    void onWarning(const IWarning& warning) override
    {
        ++warnings;
        texts.emplace_back(warning.asString());
    }
    void onStateUpdate(const ProcessingState&) override {}
    void onMediaAssetLocationChanged(const FileBasedAsset&) override {}

    int warnings = 0;
    std::vector<std::wstring> texts;
};

/// An AAF whose master clip plays a file mob that it does not hold, as where that track's media was left behind,
/// describes the clip without the track, and says so.
TEST(AAFAssetInfoExtractor, LeavesOutATrackWhoseFileMobTheAAFLacksAndSaysSo)
{
    using namespace MXF::SDK::Metadata::Structural;
    namespace Warnings = Utilities::WarningHelper;
    // Warnings left behind by earlier tests would otherwise reach the recorder and spoil the count
    // of one.
    while (Warnings::WarningQueue::getInstance().popWarning()) {
    }
    Moravel::ContainerIF container;
    makeClip().PutIntoFile(container);
    const Moravel::MobID missing = Moravel::MobID::createUnique();
    MaterialPackage& master = *container.metadata().sets<MaterialPackage>().front();
    // Points the sound of the master clip at an ID that belongs to no mob. The sound's own file
    // mob stays in the file, but the master no longer plays it.
    for (TimelineTrack* track : getAllEssenceTracks(master)) {
        if (track->trackID() == 2u)
            firstSourceClip(*track)->sourcePackageUID(missing.umid());
    }
    // Declared before the extractor, which is given its address, so that it outlives it.
    WarningRecorder recorder;
    AAFAssetInfoExtractor extractor;
    extractor.setEventNotifier(&recorder, 1);
    const AssetInfo_ptr clip = describeBytes(container.serialize(), extractor);
    // Losing one track is not an error: the picture stays, with its track ID unchanged.
    ASSERT_EQ(clip->m_tracks.size(), 1u);
    EXPECT_EQ(clip->m_tracks.front()->m_trackID, 1u);
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_NE(recorder.texts.front().find(L"The master clip's track with ID 2 plays the mob '" +
                                          missing.umid().toString() +
                                          L"', which the AAF does not hold: the track is left out."),
              std::wstring::npos)
        << Kiv::Utilities::StringHelper::wstringToString(recorder.texts.front());
}

TEST(AAFAssetInfoExtractor, HandsQueuedWarningsToItsNotifierAfterASuccess)
{
    namespace Warnings = Utilities::WarningHelper;
    while (Warnings::WarningQueue::getInstance().popWarning()) {
    }
    const std::vector<std::uint8_t> good = savedClip(makeClip());
    // Bytes that do not begin like an AAF file.
    const std::vector<std::uint8_t> bad(64, 0);
    WarningRecorder recorder;
    AAFAssetInfoExtractor extractor;

    // Queued before any extraction, as other code in the process might do; the extractor did not
    // cause them.
    Warnings::pushGenericWarning(L"first");
    Warnings::pushGenericWarning(L"second");
    // Making the file object accepts the bad bytes; it is the extraction that fails.
    const auto noFile = UzoPtr<IAAFFile>::adopt(createAAFFile(bad.data(), bad.size()));
    extractor.setEventNotifier(&recorder, 1);
    EXPECT_THROW(extractor.extract(noFile.inArg(), false), Exceptions::IOError);
    // The failed extraction leaves both warnings in the queue, where the next success finds them.
    EXPECT_EQ(recorder.warnings, 0);

    describeBytes(good, extractor);
    EXPECT_EQ(recorder.warnings, 2);
    EXPECT_FALSE(Warnings::WarningQueue::getInstance().popWarning());

    // Without a notifier even a successful extraction must leave the queue alone, so the warning
    // is still there to be popped. Popping it also leaves the queue empty for the tests that
    // follow.
    Warnings::pushGenericWarning(L"kept");
    extractor.setEventNotifier(nullptr, 0);
    describeBytes(good, extractor);
    EXPECT_TRUE(Warnings::WarningQueue::getInstance().popWarning());
}

class AAFSessionDescription : public testing::Test {
protected:
    // Makes a new session from the job as it stands, so a test can change the input between two
    // calls and reuse the fixture.
    AssetInfo_ptr extract()
    {
        const Utilities::MediaSessionGeneric session(job);
        return extractor.extract(session, false);
    }

    std::wstring write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = folder.file(name);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return Kiv::Utilities::StringHelper::stringToWstring(path);
    }

    const TestSupport::TempDirectory folder;
    JobDefinition job;
    // Refers into the job, which must therefore be declared before it.
    FileBasedAsset& input = job.setupFileBasedInput();
    AAFAssetInfoExtractor extractor;
};

TEST_F(AAFSessionDescription, OpensTheMetaFileByPathOrFileURL)
{
    input.assetKind(AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET);
    // The name has a space and a letter outside ASCII, which a URL must escape and the extractor
    // must decode again.
    const std::wstring path = write("Clip \xc3\xa4 1.aaf", savedClip(makeClip()));
    input.metaFilePath(Utilities::QVPathUtils::encodeFileURL(path.c_str()).c_str());
    // Makes sure that the asset holds the escaped form; with a plain path the test would pass
    // without any decoding.
    EXPECT_NE(std::wstring(input.metaFilePath()).find(L"%20"), std::wstring::npos);
    EXPECT_EQ(extract()->m_materialName, L"Interview");

    input.metaFilePath(path.c_str());
    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    // A cut that starts one frame in is accepted and leaves both tracks in the description.
    job.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(1, 25), Core::Rational(1, 25)));
    EXPECT_EQ(extract()->m_tracks.size(), 2u);
}

TEST_F(AAFSessionDescription, BadInputFailsCleanly)
{
    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    // The job has an asset kind but no path yet.
    EXPECT_THROW_MESSAGE(extract(), Exceptions::IOError, L"Input MetaFilePath is empty.");

    input.metaFilePath(L"ftp://host/clip.aaf");
    EXPECT_THROW_MESSAGE(extract(), Exceptions::IOError, L"Cannot use FTP urls when specifying AAF file-based assets.");

    std::vector<std::uint8_t> noise(4096);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (std::uint8_t& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    input.metaFilePath(write("noise.aaf", noise).c_str());
    EXPECT_THROW_MESSAGE(extract(), Exceptions::IOError, L"noise.aaf' is not an AAF file: it does not begin as");

    std::vector<std::uint8_t> truncated = savedClip(makeClip());
    truncated.resize(truncated.size() / 2);
    input.metaFilePath(write("truncated.aaf", truncated).c_str());
    // Depending on what the cut removes, the file fails while it is opened or while it is read, so
    // either exception is accepted, each with its own check.
    try {
        extract();
        // Reached when nothing was thrown; without it the test would pass for a truncated file
        // that was described.
        ADD_FAILURE() << "a truncated file was described";
    } catch (const Exceptions::MoravelException& failure) {
        EXPECT_EQ(failure.errorCode(), 5001);
    } catch (const Exceptions::IOError& failure) {
        EXPECT_PRED_FORMAT2(testing::IsSubstring, L"truncated.aaf' is not an AAF file", failure.message());
    }

    // The path still names the truncated file, so the message about the kind shows that the kind
    // is checked before the content.
    input.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    EXPECT_THROW_MESSAGE(extract(), Exceptions::InvalidFormat, L"fileBasedAsset->assetKind()");

    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    // The same holds for the cut: a start of -1/25 is reported although the file behind the path
    // is broken.
    job.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(-1, 25), Core::Rational(1, 25)));
    EXPECT_THROW_MESSAGE(extract(), Exceptions::InvalidValue, L"Cut point should be >= 0");

    EXPECT_THROW_MESSAGE(extractor.extract(static_cast<IUnknown*>(nullptr), false), Exceptions::IOError,
                         L"Null pointer provided while trying to read from IUnknown instance.");
}

TEST_F(AAFSessionDescription, HostsDescribeAnAAFByPathOrAsAFileObject)
{
    const std::vector<std::uint8_t> bytes = savedClip(makeClip());
    const std::wstring path = write("clip.aaf", bytes);
    MetadataExtractor metadata;
    // Copies the description's XML by pointer and length into a string, so that two descriptions
    // can be compared whole.
    const auto xmlOf = [](const IMediaAssetDescription& description) {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        description.mediaAssetDescriptionXML(data, size);
        return std::string(reinterpret_cast<const char*>(data), size);
    };

    const IMediaAssetDescription_ptr byPath = metadata.extractBitStreamInformation(path.c_str(), false);
    EXPECT_EQ(byPath->trackCount(), 2u);
    EXPECT_NE(xmlOf(*byPath).find("Interview"), std::string::npos);

    const auto file = UzoPtr<IAAFFile>::adopt(createAAFFile(bytes.data(), bytes.size()));
    const IMediaAssetDescription_ptr byObject = metadata.extractBitStreamInformation(file.inArg(), false);
    // The same bytes must give the same document, whether they are opened from disk or passed as
    // an object.
    EXPECT_EQ(xmlOf(*byObject), xmlOf(*byPath));

    // A file of no bytes exists and can be opened, but must still be refused by name.
    EXPECT_THROW_MESSAGE(metadata.extractBitStreamInformation(write("empty.aaf", {}).c_str(), false),
                         Exceptions::IOError, L"empty.aaf' is not an AAF file");
}

TEST(AAFSampleInput, HostSamplesAreDescribedByTheAAFOfTheirClip)
{
    TestSupport::startLibrary();
    const std::vector<std::uint8_t> bytes = savedClip(makeClip());
    const auto file = UzoPtr<IAAFFile>::adopt(createAAFFile(bytes.data(), bytes.size()));
    JobDefinition job;
    // One sink for the picture and one for the sound: the stereo track counts once, not once a
    // channel.
    EXPECT_EQ(job.setupSampleBasedPushInput(file.inArg()).trackSinkCount(), 2u);
}

} // namespace

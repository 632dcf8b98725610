/*
 * Checks the edits that are made to a file's metadata: adding a physical source package, applying
 * overrides to descriptors, changing package UIDs and correcting the start timecode of the file
 * package. A test builds its metadata in memory with Header, so no essence is involved, then calls
 * the function under test and looks at the packages, clips and descriptors that result. Assets
 * come from sampleAsset, changed where a case needs it. Refusals are told apart by the exception
 * and a part of its message, and log lines are compared where they are the only sign of what was
 * done.
 */
#include "Op1a/MXFUtilities/MetadataEditing.h"

#include "Model/DataTrackInfo.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "Op1a/MXFUtilities/PhysicalSource.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Writing/GenericOPBuilder.h"
#include "platform/MXF/Writing/PackageBuilding.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/MediaParameters.h>

#include <gmock/gmock.h>

#include <tuple>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Op1a::MXFUtilities;
using namespace Vantrel::PresetsAndOverrides;
using MXF::SDK::Utils::TimeCode;
using testing::ElementsAre;
using testing::HasSubstr;

// Counted in frames at 25 a second: 10 * 3,600 * 25.
constexpr std::int64_t tenHours = 900'000;

/// The metadata of a file with a picture, sound tracks of the given channels at 48,000 edit units a second, and data.
class Header {
public:
    explicit Header(const std::vector<std::uint32_t>& soundChannels = {2})
    {
        // The tracks go into the file package in the order picture, sound, data, which is what the
        // positions given to clip() count. The link to the material package is made last, when the
        // file package has all of them.
        introducePackage(file);
        file.descriptor(&descriptors);
        addTrack<CDCIEssenceDescriptor>(DataDefinitionULs::picture, 25);
        for (const std::uint32_t channels : soundChannels)
            addTrack<WAVEAudioEssenceDescriptor>(DataDefinitionULs::audio, 48'000).channelCount(channels);
        addTrack<ANCPacketsDescriptor>(DataDefinitionULs::data, 25);
        builder.link(material, file);
    }

    SourceClip& clip(std::size_t track) const { return *firstSourceClip(*getAllEssenceTracks(file).at(track)); }

    // The builder must stay the first member, since the metadata, the packages and the descriptors
    // below are all created through it.
    MXF::SDK::OPBuilders::GenericOPBuilder builder{MXF::SDK::MetaMetadata::Dictionary::standard(), {}, {}};
    MXF::SDK::Metadata::PartitionMetadata& metadata = builder.metadata();
    MaterialPackage& material = builder.createMaterialPackage(TimeCode(25, tenHours, false), 25);
    SourcePackage& file = metadata.create<SourcePackage>();
    MultipleDescriptor& descriptors = metadata.create<MultipleDescriptor>();

private:
    template <class Descriptor>
    Descriptor& addTrack(const MXF::SDK::Types::UniversalLabel& kind, int editRate)
    {
        // Taken before the track is appended, so the ID grows by one with each track, and the
        // descriptor is linked by the same value.
        const auto trackID = static_cast<std::uint32_t>(file.tracksCount() + 2);
        appendEssenceTrack(file, {trackID, editRate}, kind);
        auto& descriptor = metadata.create<Descriptor>();
        descriptor.linkedTrack(trackID);
        descriptors.subDescriptors.append(descriptor);
        return descriptor;
    }
};

TEST(PhysicalSource, EveryChannelRefersToItsTrackAndPosition)
{
    Header header;
    // An origin of 3 means that three pictures lie before the zero point of the track. Together
    // with an asset that starts 5 frames into the tape, it decides the start positions checked
    // below.
    getAllEssenceTracks(header.file).front()->origin(3);
    const AssetInfo_ptr asset = sampleAsset();
    asset->m_startTimecode = TimeCode(25, tenHours + 5, false);
    appendPhysicalSourceInformation(header.metadata, *asset);

    const SourcePackage* tape = getPhysicalSourcePackage(header.metadata);
    ASSERT_TRUE(tape && dynamic_cast<TapeDescriptor*>(tape->descriptor()));
    EXPECT_EQ(tape->packageUID(), numberedUMID(2));
    EXPECT_EQ(tape->name(), L"Tape 1");
    EXPECT_EQ(startTimecode(*tape), TimeCode(25, tenHours, false));
    EXPECT_EQ(getTimecodeTrack(*tape), tape->track(4));
    EXPECT_EQ(tape->trackByID(4)->trackNumber(), 2u);
    EXPECT_TRUE(isSoundTrack(tape->trackByID(4)));
    EXPECT_EQ(firstSourceClip(*tape->track(0))->duration(), 10'800'000);

    EXPECT_EQ(header.clip(0).sourcePackage(), tape);
    EXPECT_EQ(header.clip(0).sourceTrack(), 2u);
    // The tape starts at ten hours and the asset 5 frames later. The picture's clip starts at 5 -
    // 3 = 2, because its track has an origin of 3, while the sound, without one, starts at 5
    // frames of 1,920 samples.
    EXPECT_EQ(header.clip(0).startPosition(), 2);
    // A clip with two channels cannot name a single source track, so that field is 0 and the
    // channels' tracks are listed in their order instead.
    EXPECT_EQ(header.clip(1).sourceTrack(), 0u);
    EXPECT_THAT(header.clip(1).monoSourceTrackIDs(), ElementsAre(3, 4));
    EXPECT_EQ(header.clip(1).startPosition(), 5 * 1920);

    EXPECT_THROW_MESSAGE(appendPhysicalSourceInformation(header.metadata, *asset), Exceptions::InvalidState,
                         L"already has a PhysicalSourcePackage");
}

TEST(PhysicalSource, ChannelsKeepTheirTracksWhenTheFileRegroupsReordersAndDropsThem)
{
    // The file has sound tracks of one, no and two channels, against two stereo tracks in the
    // asset, whose sound also stands before the picture.
    Header header({1, 0, 2});
    const AssetInfo_ptr asset = sampleAsset();
    asset->m_tracks = {sampleSoundTrack(1, 2), sampleSoundTrack(2, 2), samplePictureTrack(3), sampleDataTrack(4)};
    // With neither tracks nor an ID given for the source, both have to be made up: the tracks from
    // those of the asset, and a UID that is not null.
    asset->m_sourceInfo.m_physicalSourceTracks.clear();
    asset->m_sourceInfo.m_physicalSourceID = MXF::SDK::Types::UMID32();
    asset->m_sourceInfo.m_physicalSourceDescriptor = SourceInfo::ImportDescriptor;
    appendPhysicalSourceInformation(header.metadata, *asset);

    const SourcePackage* import = getPhysicalSourcePackage(header.metadata);
    ASSERT_TRUE(import && dynamic_cast<ImportDescriptor*>(import->descriptor()));
    EXPECT_FALSE(import->packageUID()->isNull());
    // The asset's four sound channels become tracks 2 to 5 of the source, the picture 6 and the
    // data 7. The file's sound tracks use up the channels in turn: the first takes 2, the one
    // without channels gets no source, and the third takes 3 and 4. Channel 5 is left over, which
    // is no error.
    EXPECT_EQ(header.clip(0).sourceTrack(), 6u);
    EXPECT_EQ(header.clip(1).sourceTrack(), 2u);
    EXPECT_EQ(header.clip(2).sourcePackage(), nullptr);
    EXPECT_THAT(header.clip(3).monoSourceTrackIDs(), ElementsAre(3, 4));
    EXPECT_EQ(header.clip(4).sourceTrack(), 7u);
}

TEST(PhysicalSource, AnUnlinkedTrackIsLeftAloneButAHalfLinkedOneIsRefused)
{
    const AssetInfo_ptr asset = sampleAsset();
    // Without source track IDs the picture is not linked, and this alone must not make the call
    // fail.
    asset->m_tracks[0]->m_physicalSourceTrackIDs.clear();
    Header header;
    appendPhysicalSourceInformation(header.metadata, *asset);
    EXPECT_EQ(header.clip(0).sourcePackage(), nullptr);

    // Three channels in the file meet two in the asset.
    EXPECT_THROW_MESSAGE(appendPhysicalSourceInformation(Header({3}).metadata, *asset), Exceptions::InvalidStructure,
                         L"more essence channels");
    // The added track brings the asset to three channels, but the last of them has no source
    // track, so the file's one sound track would be linked in part.
    asset->m_tracks.push_back(sampleSoundTrack(4, 1));
    EXPECT_THROW_MESSAGE(appendPhysicalSourceInformation(Header({3}).metadata, *asset), Exceptions::InvalidStructure,
                         L"channels that are not linked");

    Header edited;
    // A material package that does not start at the beginning of the file package is refused.
    firstSourceClip(*getAllEssenceTracks(edited.material).front())->startPosition(25);
    EXPECT_THROW_MESSAGE(appendPhysicalSourceInformation(edited.metadata, *asset), Exceptions::InvalidFormat,
                         L"non-zero StartPosition value of '25'");
    // The check must come before anything is created, so that a refused call leaves no source
    // package behind.
    EXPECT_EQ(getPhysicalSourcePackage(edited.metadata), nullptr);
}

TEST(MetadataEditing, ThePhysicalSourceIsAddedOnceWithTheHostsParameters)
{
    Header header;
    // Without presets that ask for it nothing is added, and the result says that the metadata is
    // unchanged.
    EXPECT_FALSE(editMetadata(header.metadata, sampleAsset(), nullptr, nullptr, nullptr));

    const auto request = std::make_shared<ContainerConstraintTemplate>();
    request->m_template = ContainerTemplate::ENCODE_ZUVO_PHYSICAL_SOURCE;
    const auto presets = std::make_shared<TargetPresets>();
    // The same request stands here twice: the first adds the package, and the second finds it
    // there and leaves it at a warning, where a direct call of appendPhysicalSourceInformation
    // would throw.
    presets->m_containerConstraints = {request, request};
    MediaParameters parameters;
    parameters.tapeName(L"Reel 7");

    const LogCapture log(LogCapture::Level::Warn);
    EXPECT_TRUE(editMetadata(header.metadata, sampleAsset(), &parameters, nullptr, presets));
    // The name from the parameters wins over the asset's own, which is Tape 1 in the test further
    // up.
    EXPECT_EQ(getPhysicalSourcePackage(header.metadata)->name(), L"Reel 7");
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr(L"as the file already contains it.")));
}

TEST(MetadataEditing, OverridesReachEveryDescriptorOfTheirKind)
{
    Header header({1, 1});
    auto& cdci = *header.metadata.sets<CDCIEssenceDescriptor>().front();
    auto& rgba = header.metadata.create<RGBAEssenceDescriptor>();
    const auto picture = std::make_shared<PictureTrackInfoModifier>();
    const auto sound = std::make_shared<SoundTrackInfoModifier>();
    const auto overrides = std::make_shared<SourceOverrides>();
    // The null entry must be passed over without stopping the sound modifier after it.
    overrides->m_trackParameters.m_trackInfoModifiers = {picture, nullptr, sound};
    // The pointers are shared, so each call sees what the test has changed in the modifiers since
    // the one before.
    const auto edit = [&] { return editMetadata(header.metadata, nullptr, nullptr, overrides, nullptr); };

    // A CDCI descriptor has no alpha level, and the RGBA descriptor exists but is not yet part of
    // the file package's descriptors, so there is nothing to edit.
    picture->m_alphaMaxRef = 255;
    EXPECT_FALSE(edit());

    header.descriptors.subDescriptors.append(rgba);
    cdci.blackRefLevel(16);
    picture->m_minRefLevel = 0;
    sound->m_audioRefLevel = -20;
    const LogCapture log(LogCapture::Level::Info);
    EXPECT_TRUE(edit());
    const std::wstring asked = L" as requested by the MetadataOverrides.";
    // A value that was there is logged as replaced, others as created. The sound line comes twice,
    // once for each of the two sound descriptors.
    EXPECT_THAT(log.lines(), ElementsAre(L"Replacing BlackRefLevel property from '16' with '0'" + asked,
                                         L"Creating AlphaMaxRefLevel property with '255'" + asked,
                                         L"Creating AudioRefLevel property with '-20'" + asked,
                                         L"Creating AudioRefLevel property with '-20'" + asked));
    EXPECT_EQ(cdci.blackRefLevel(), 0u);
    // As long as a CDCI descriptor is there, the minimum level goes to its black level, and the
    // RGBA descriptor takes just the alpha level. Once the CDCI descriptor is removed below, the
    // same setting reaches the RGBA one. Its value of 0 also shows that zero counts as set.
    EXPECT_FALSE(rgba.componentMinRef());
    EXPECT_EQ(header.metadata.sets<WAVEAudioEssenceDescriptor>().back()->audioRefLevel(), -20);

    header.descriptors.subDescriptors.remove(0);
    picture->m_transferCharacteristic = Vantrel::Utilities::EssenceUtilities::Labels::TRANSFER_CHARACTERISTIC_LINEAR;
    edit();
    EXPECT_EQ(rgba.componentMinRef(), 0u);
    EXPECT_EQ(rgba.captureGamma(), picture->m_transferCharacteristic);

    // The requests that are refused stay in place while the next is added, so the additions go
    // from the back of the list to the front: data, then sound, then picture. Each new one is thus
    // met before those that already failed, and gives its own message.
    overrides->m_trackParameters.m_trackInfoModifiers.push_back(std::make_shared<DataTrackInfoModifier>());
    EXPECT_THROW_MESSAGE(edit(), Exceptions::NotImplemented, L"to Data tracks");
    sound->m_soundEssenceWrapping.emplace();
    EXPECT_THROW_MESSAGE(edit(), Exceptions::NotImplemented, L"Modifying SoundEssenceWrapping");
    picture->m_modificationScope.emplace();
    EXPECT_THROW_MESSAGE(edit(), Exceptions::NotImplemented, L"ModificationScope to PictureTrackInfo");
}

TEST(MetadataEditing, ANewPackageIDKeepsTheReferencesToIt)
{
    Header header;
    updatePackageID(header.metadata, header.file, numberedUMID(9));
    EXPECT_EQ(header.file.packageUID(), numberedUMID(9));
    // The file package is looked up through the references to it, so this fails if only the
    // package itself had been given the new UID.
    EXPECT_EQ(getTopLevelSourcePackage(header.metadata, header.builder.preface()), &header.file);

    // A null UID in a source clip means that it has no source. When the old ID of the package is
    // null as well, those clips must not be taken for references to it and given the new ID.
    header.material.packageUID(MXF::SDK::Types::UMID32());
    updatePackageID(header.metadata, header.material, numberedUMID(8));
    EXPECT_EQ(header.material.packageUID(), numberedUMID(8));
    EXPECT_TRUE(header.clip(0).sourcePackageUID()->isNull());
}

TEST(MetadataEditing, TheSourceTimecodeMeetsTheMaterialsAtTheOrigin)
{
    // The material package starts at ten hours. A source that starts there too, with an origin of
    // 3, has to start 3 frames earlier, so that its frame at the origin shows ten hours. Without
    // an origin the 7 stays, and so does the -3 in the last case, which comes to 0 at the origin.
    for (const auto& [origin, before, after] : {std::tuple{3, tenHours, tenHours - 3}, {0, 7, 7}, {3, -3, -3}}) {
        Header header;
        getTimecodeTrack(header.file)->origin(origin);
        findTimecodeComponent(header.file)->startTimecode(before);
        fixSourcePackageStartTimecode(header.metadata);
        EXPECT_EQ(findTimecodeComponent(header.file)->startTimecode(), after);
    }

    // A material package that starts just after midnight has its pre-charge on the day before, as a time of day.
    Header header;
    findTimecodeComponent(header.material)->startTimecode(3);
    getTimecodeTrack(header.file)->origin(8);
    // A day has 24 * 3,600 * 25 = 2,160,000 frames. The pre-charge starts at 3 - 8 = -5, which is
    // 2,159,995 on the day before, so the value is right already and must be kept.
    findTimecodeComponent(header.file)->startTimecode(2'159'995);
    fixSourcePackageStartTimecode(header.metadata);
    EXPECT_EQ(findTimecodeComponent(header.file)->startTimecode(), 2'159'995);
}

} // namespace

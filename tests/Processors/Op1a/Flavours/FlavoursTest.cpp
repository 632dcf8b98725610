/*
 * Checks the files that each Op1a flavour writes, and the pair-keeping source for XAVC. Most tests
 * describe a clip to Op1aTarget, alter its track info or its constraint, write it with one
 * processor and parse the result into MxfLayout. They then compare partitions, alignment grid,
 * header size and descriptors. The track info can be made to disagree with the essence bytes,
 * which is how many refusals are provoked. A target may be written repeatedly, and changes made to
 * it carry over into later writes.
 */
#include "Handlers/AssetInfoHandler.h"
#include "Processors/Op1a/Flavours/EvenDurationSource.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorAVC.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorAVCLongGOP.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorDV.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorIMX.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorJ2K.h"
#include "Processors/Op1a/Flavours/MXFTargetProcessorXDCAM.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/Op1aTarget.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Processors::Op1a;
using enum PresetsAndOverrides::ContainerTemplate;
using Level = LogCapture::Level;
namespace Labels = Utilities::EssenceUtilities::Labels;

constexpr std::uint64_t mebibyte = 1024 * 1024;

// Refers to the target's own track info, so a test can change what the track claims while the
// essence bytes stay as they were coded.
PictureTrackInfo& pictureOf(Op1aTarget& target)
{
    return *AssetInfoHandler::pictureTrack(*target.info, 0);
}

// Reads the last partition, so a layout has to have at least one. The value is 512 by default in
// these flavours and 1 for several deliveries.
std::uint32_t kagOf(const MxfLayout& layout)
{
    return layout.partitions.back().pack.kagSize;
}

bool headerHasEssence(const MxfLayout& layout)
{
    return !layout.partitions.front().elements.empty();
}

// Searches backwards for the last partition that carries metadata: the footer if it has any,
// otherwise an earlier one. For an outline such as "Hm b[24] Fi RIP" that is the header. The
// reference points into the layout's metadata, so the layout has to outlive it.
template <class Descriptor>
Descriptor& finalDescriptor(const MxfLayout& layout)
{
    for (auto partition = layout.partitions.rbegin(); partition != layout.partitions.rend(); ++partition) {
        if (partition->metadata)
            return *partition->metadata->sets<Descriptor>().at(0);
    }
    throw std::logic_error("no metadata");
}

TEST(DVFlavour, WritesEveryElementOfOneSizeWithTheEssenceInTheHeader)
{
    Op1aTarget target({.coding = ClipCoding::DV50, .frames = 5, .soundTracks = 8});
    const std::string path = target.write<MXFTargetProcessorDV>();
    expectPlayableMxf(path);
    const MxfLayout layout(path);
    // The outline gives one word for each partition, header first and footer last: m stands for
    // metadata, i for an index and the number in brackets for the edit units. Here a single
    // partition holds all five, with the index ahead of the essence it describes.
    EXPECT_EQ(layout.outline(), "Hmi[5] Fm RIP");
    EXPECT_EQ(kagOf(layout), 512u);
    EXPECT_EQ(layout.partitions.front().pack.bodySID, 2u);
    EXPECT_EQ(layout.partitions.front().pack.indexSID, 1u);
    EXPECT_GE(layout.partitions.front().pack.headerByteCount, mebibyte);
    EXPECT_LT(layout.partitions.front().pack.headerByteCount, 2 * mebibyte);
    EXPECT_EQ(layout.indexEntries().size(), 0u) << "a constant size stands for all";

    // The same target again, now under SDF rules: the essence leaves the header partition, the
    // grid drops from 512 to 1 and the header grows to at least 2 MiB.
    const MxfLayout sdf(target.constrain(ARD_ZDF_SDF).write<MXFTargetProcessorDV>());
    EXPECT_FALSE(headerHasEssence(sdf));
    EXPECT_EQ(kagOf(sdf), 1u);
    EXPECT_GE(sdf.partitions.front().pack.headerByteCount, 2 * mebibyte);
    EXPECT_TRUE(sdf.hasRIP);
}

TEST(DVFlavour, NeedsOnePictureTrackButNoneOfTheGenericLimits)
{
    Op1aTarget target({.coding = ClipCoding::DV25, .frames = 2, .soundTracks = 1});
    // The same picture track is entered twice, together with its units, because tracks and units
    // are matched by position.
    target.info->m_tracks.push_back(target.info->m_tracks[0]);
    target.units.push_back(target.units[0]);
    EXPECT_THROW_MESSAGE(target.write<MXFTargetProcessorDV>(), Exceptions::InvalidFormat,
                         L"MXFTargetProcessor requires exactly one picture track");
}

TEST(IMXFlavour, WritesD10WithoutMultipleWrappingsAndWithTheEssenceInTheHeader)
{
    Op1aTarget target({.coding = ClipCoding::D10, .frames = 5, .soundTracks = 0});
    const std::string path = target.write<MXFTargetProcessorIMX>();
    expectPlayableMxf(path);
    const MxfLayout layout(path);
    EXPECT_EQ(layout.outline(), "Hmi[5] F");
    EXPECT_EQ(kagOf(layout), 512u);
    // Picture essence alone needs a single container label, so the label for multiple wrappings
    // must be absent. The masked comparison ignores the bytes that vary, and the fifteenth is then
    // checked for the variant.
    const auto& containers = layout.partitions.front().pack.essenceContainers;
    EXPECT_EQ(std::ranges::count(containers, Labels::MULTIPLE_WRAPPINGS_CONTAINER_UL), 0);
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_TRUE(MXF::SDK::Types::compareMasked(containers[0], Labels::MXF_GC_SMPTE_D_10_Mappings_UL,
                                               Labels::MXF_GC_SMPTE_D_10_Mappings_UL_MASK));
    EXPECT_EQ(containers[0][14], 0x05) << "30 Mb/s at 625 lines";
    // D10 pictures have a constant size: 30,000,000 bits / 25 pictures / 8 = 150,000 bytes.
    for (const std::string& picture : streamPackets(path, 0))
        EXPECT_EQ(picture.size(), 150'000u);
    EXPECT_LT(layout.partitions.front().pack.headerByteCount, 64 * 1024) << "the header metadata and 1536 bytes";

    const MxfLayout sdf(target.constrain(ARD_ZDF_SDF).write<MXFTargetProcessorIMX>());
    EXPECT_TRUE(sdf.hasRIP);
    EXPECT_GE(sdf.partitions.front().pack.headerByteCount, 2 * mebibyte);
}

TEST(IMXFlavour, TakesTheContainerVariantOf525LinesFromTheRate)
{
    // The buffer size is exactly one picture: 30,000,000 * 1001 / 30000 = 1,001,000 bits, or
    // 125,125 bytes. Starting with it full keeps every picture at that size, which the loop below
    // confirms.
    Op1aTarget target({.coding = ClipCoding::D10,
                       .frames = 3,
                       .rate = "30000/1001",
                       .soundTracks = 0,
                       .options = "-s 720x512 -bufsize 1001000 -rc_init_occupancy 1001000"});
    const std::string path = target.write<MXFTargetProcessorIMX>();
    expectPlayableMxf(path);
    EXPECT_EQ(MxfLayout(path).partitions.front().pack.essenceContainers.at(0)[14], 0x06) << "30 Mb/s at 525 lines";
    for (const std::string& picture : streamPackets(path, 0))
        EXPECT_EQ(picture.size(), 125'125u);
}

TEST(IMXFlavour, RefusesWhatD10CannotCarry)
{
    Op1aTarget target({.coding = ClipCoding::D10, .frames = 2, .soundTracks = 0});
    // Only the claim changes; the stream is still D10. The refusal therefore rests on the track
    // info.
    pictureOf(target).m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50;
    EXPECT_THROW_MESSAGE(target.write<MXFTargetProcessorIMX>(), Exceptions::InvalidFormat,
                         L"MXFTargetProcessorIMX can only be used for D10 compatible media.");
}

TEST(AVCFlavour, GivesARDZDFHDFItsBitRatesAGridOfOneAndARandomIndexPack)
{
    Op1aTarget target({.coding = ClipCoding::AVCIntra100, .frames = 3, .soundTracks = 0});
    // A siting of 4 is changed to 0 with a warning even without a delivery constraint. The capture
    // has to exist before the write that logs it.
    pictureOf(target).m_cdciData.value().m_colorSiting = 4;
    const LogCapture log;
    const MxfLayout plain(target.write<MXFTargetProcessorAVC>());
    EXPECT_EQ(kagOf(plain), 512u);
    EXPECT_GE(plain.partitions.front().pack.headerByteCount, 8 * mebibyte);
    EXPECT_TRUE(finalDescriptor<CDCIEssenceDescriptor>(plain).linkedSubDescriptorsCount() > 0);
    EXPECT_EQ(finalDescriptor<CDCIEssenceDescriptor>(plain).colorSiting(), 0u);
    EXPECT_TRUE(log.contains(Level::Warn, L"Changing ColorSiting value from '0x04' in the input file to '0x00'"));

    Op1aTarget hdf({.coding = ClipCoding::AVCIntra100, .frames = 3, .soundTracks = 8, .bits = 24});
    const std::string path = hdf.constrain(ARD_ZDF_HDF).write<MXFTargetProcessorAVC>();
    expectPlayableMxf(path);
    const MxfLayout layout(path);
    EXPECT_FALSE(headerHasEssence(layout));
    EXPECT_EQ(kagOf(layout), 1u);
    EXPECT_TRUE(layout.hasRIP);
    EXPECT_EQ(layout.first<Preface>().isRIPPresent(), true);
    const auto& avc =
        dynamic_cast<AVCSubDescriptor&>(*finalDescriptor<CDCIEssenceDescriptor>(layout).linkedSubDescriptor(0));
    // Both rates follow from a constant frame size: 568,320 bytes * 8 * 25 frames = 113,664,000
    // bits a second.
    EXPECT_EQ(avc.avcAverageBitrate(), 113'664'000u) << "1080 lines a frame";
    EXPECT_EQ(avc.avcMaximumBitrate(), 113'664'000u);
}

TEST(AVCFlavour, TakesSonyXAVCOnlyForIntraCodingAndPairedMonoSound)
{
    Op1aTarget target({.coding = ClipCoding::AVCIntra100, .frames = 2, .soundTracks = 3, .bits = 24});
    // The number of sound tracks is tested as soon as the processor is created, so nothing has to
    // be written. The two cases below have no sound, pass that test, and are refused in write().
    EXPECT_THROW_MESSAGE(target.constrain(SONY_XAVC).create<MXFTargetProcessorAVC>(), Exceptions::InvalidValue,
                         L"Sony XAVC specification requires 0, 2, 4, 6, 8, 10, 12, 14 or 16 single channel audio "
                         L"elements.");
    Op1aTarget longGOP({.coding = ClipCoding::AVCIntra100, .frames = 2, .soundTracks = 0});
    pictureOf(longGOP).m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH;
    EXPECT_THROW_MESSAGE(longGOP.constrain(SONY_XAVC).write<MXFTargetProcessorAVC>(), Exceptions::NotImplemented,
                         L"Cannot apply the Sony XAVC constraint to non-Intra essence. Not yet supported.");
    // XAVC Intra 4K is 4:2:2 at one of the bit rates of its classes, which AVC-Intra 100 is not.
    Op1aTarget hd({.coding = ClipCoding::AVCIntra100, .frames = 2, .soundTracks = 0});
    // Replaces the claimed maximum only. At 25/1 this rate is not among those accepted for
    // XAVCIntra4k.
    pictureOf(hd).m_maxBitRate = 500'121'600;
    EXPECT_THROW_MESSAGE(hd.constrain(SONY_XAVC).write<MXFTargetProcessorAVC>(), Exceptions::InvalidValue,
                         L"Sony XAVC constraints do not allow the given MaxBitRate value of 500121600 at the edit rate "
                         L"of 25/1 for XAVCIntra4k.");
}

TEST(AVCFlavour, HoldsSonyXAVCSoundToPairedMonoPCMAtFortyEightKilohertz)
{
    using Change = std::function<void(Op1aTarget&)>;
    const auto firstSound = [](Op1aTarget& target) { return AssetInfoHandler::soundTrack(*target.info, 0); };
    const auto channelStatus = [&](std::vector<std::uint8_t> modes) {
        // The inner lambda copies the modes and the helper, because it is called from the table
        // long after this outer call has returned and its parameter has gone.
        return [=](Op1aTarget& target) { firstSound(target)->m_aes3Data = AES3Data{modes, {}}; };
    };
    // Each row makes one change to a clip that would pass. Channels are counted from zero in the
    // status message: modes {1, 0} blame channel 1, which is the second entry. The last row leaves
    // the clip alone and gives the preset three tracks.
    const struct {
        const char* name;
        Change change;
        const wchar_t* message;
    } refusals[] = {
        {"MPEG-2 pictures",
         [](Op1aTarget& t) {
             pictureOf(t).m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50;
         },
         L"The Sony XAVC preset requires the usage of AVC media."},
        {"16-bit sound", [&](Op1aTarget& t) { firstSound(t)->m_quantizationBits = 16; },
         L"Sony XAVC specification requires 24bit PCM audio"},
        {"44.1 kHz", [&](Op1aTarget& t) { firstSound(t)->m_audioSamplingRate = 44100; },
         L"Sony XAVC specification requires 48 kHz audio."},
        {"stereo", [&](Op1aTarget& t) { firstSound(t)->m_channelsCount = 2; },
         L"Sony XAVC specification requires single channel audio."},
        {"consumer channel status", channelStatus({1, 0}), L"Invalid Channel Status Mode0for Channel 1"},
        {"three tracks in the preset", [](Op1aTarget& t) { t.constrainSound(3); },
         L"The Sony XAVC audio preset requires 0, 2, 4, 6, 8, 10, 12, 14 or 16 single channel audio elements."},
    };
    for (const auto& [name, change, message] : refusals) {
        SCOPED_TRACE(name);
        // Two mono tracks of 24 bits satisfy the sound rules, so whatever is refused comes from
        // the change, which has to be made before the constraint is applied.
        Op1aTarget target({.coding = ClipCoding::AVCIntra100, .frames = 1, .soundTracks = 2, .bits = 24});
        change(target);
        EXPECT_THROW_MESSAGE(target.constrain(SONY_XAVC).create<MXFTargetProcessorAVC>(), Exceptions::BaseException,
                             message);
    }

    // A first status byte other than the one Sony's decks write is only worth one warning a track.
    Op1aTarget target({.coding = ClipCoding::AVCIntra100, .frames = 1, .soundTracks = 2, .bits = 24});
    // The expected 0x85 has bit 0 set for professional use and 0x84 does not. Both blocks deviate,
    // yet the first count finds the warning for channel 0 once.
    const std::vector<std::uint8_t> bytes{0x84, 0, 0};
    firstSound(target)->m_aes3Data =
        AES3Data{{1, 1}, {MXF::SDK::Types::DataStream(bytes), MXF::SDK::Types::DataStream(bytes)}};
    const LogCapture log;
    target.constrain(SONY_XAVC).create<MXFTargetProcessorAVC>();
    const std::vector<std::wstring> warnings = log.lines(Level::Warn);
    EXPECT_EQ(std::ranges::count_if(warnings,
                                    [](const std::wstring& line) {
                                        return line.find(L"m_fixedChannelStatusDataVector for channel 0 does not "
                                                         L"match 0x85h") != std::wstring::npos;
                                    }),
              1);
    // Counts the name without a channel, which proves that the second block added no warning.
    EXPECT_EQ(std::ranges::count_if(warnings,
                                    [](const std::wstring& line) {
                                        return line.find(L"m_fixedChannelStatusDataVector") != std::wstring::npos;
                                    }),
              1);
}

TEST(AVCLongGOPFlavour, GivesOnlyAZDFProxyAFooterWithMetadata)
{
    // A High profile stream of at most 100 Mb/s is a proxy unless the video template says otherwise.
    Op1aTarget target({.coding = ClipCoding::AVCLongGOP, .frames = 24, .soundTracks = 1});
    const std::string path = target.write<MXFTargetProcessorAVCLongGOP>();
    expectPlayableMxf(path);
    const MxfLayout layout(path);
    EXPECT_EQ(layout.outline(), "Hm b[24] Fmi RIP");
    EXPECT_EQ(kagOf(layout), 512u);
    const auto& avc =
        dynamic_cast<AVCSubDescriptor&>(*finalDescriptor<CDCIEssenceDescriptor>(layout).linkedSubDescriptor(0));
    // Read from the footer here, since that is the last partition with metadata.
    EXPECT_EQ(avc.avcMaximumGOPSize(), 12u) << "known once the stream is";

    // The template name is compared with regard to case: with the lowercase spelling the footer
    // loses its metadata, and with the capital it is back.
    target.asset.videoTemplate(L"h.264");
    EXPECT_EQ(MxfLayout(target.write<MXFTargetProcessorAVCLongGOP>()).outline(), "Hm b[24] Fi RIP");
    target.asset.videoTemplate(L"H.264");
    EXPECT_EQ(MxfLayout(target.write<MXFTargetProcessorAVCLongGOP>()).outline(), "Hm b[24] Fmi RIP");
}

// On a sink that cannot seek the header stays as it was first written, before the end of the stream was known.
TEST(PredictiveFlavours, ClaimNoGOPPropertiesBeforeTheStreamIsKnown)
{
    // Declared ahead of both targets, so the server is there for as long as they may write to it.
    const FtpServer server;
    Op1aTarget avc({.coding = ClipCoding::AVCLongGOP, .frames = 24, .soundTracks = 1});
    avc.locate(server.url(L"avc.mxf"));
    avc.write<MXFTargetProcessorAVCLongGOP>();
    const MxfLayout avcLayout(server.file("avc.mxf"));
    // first() looks at the header and finalDescriptor() at the last metadata. Comparing the two
    // shows that the GOP size is left out at first and supplied later, not filled with a guess.
    const auto& early =
        dynamic_cast<AVCSubDescriptor&>(*avcLayout.first<CDCIEssenceDescriptor>().linkedSubDescriptor(0));
    EXPECT_FALSE(early.avcMaximumGOPSize.isPresent());
    EXPECT_FALSE(early.avcClosedGOPIndicator.isPresent());
    EXPECT_EQ(dynamic_cast<AVCSubDescriptor&>(*finalDescriptor<CDCIEssenceDescriptor>(avcLayout).linkedSubDescriptor(0))
                  .avcMaximumGOPSize(),
              12u);

    Op1aTarget mpeg({.coding = ClipCoding::MPEG2HD422, .frames = 12, .soundTracks = 1});
    mpeg.locate(server.url(L"mpeg.mxf"));
    mpeg.write<MXFTargetProcessorXDCAM>();
    const MxfLayout mpegLayout(server.file("mpeg.mxf"));
    EXPECT_FALSE(mpegLayout.first<MPEG2VideoDescriptor>().maxGOP.isPresent());
    EXPECT_FALSE(mpegLayout.first<MPEG2VideoDescriptor>().bPictureCount.isPresent());
    EXPECT_EQ(mpegLayout.first<MPEG2VideoDescriptor>().pictureEssenceCoding(), Labels::MPEG_2_422P_HL_Long_GOP_UL);
    // The header has no maxGOP, so this value comes from a later partition. A seekable XDCAM
    // target gets a footer without metadata, as "Fi" in the outlines below shows; here that would
    // lose the figure.
    EXPECT_EQ(finalDescriptor<MPEG2VideoDescriptor>(mpegLayout).maxGOP(), 12u);
}

TEST(XDCAMFlavour, FollowsRDD9)
{
    Op1aTarget target({.coding = ClipCoding::MPEG2HD422, .frames = 245, .soundTracks = 8, .bits = 24});
    const std::string path = target.constrain(SMPTE_RDD9).write<MXFTargetProcessorXDCAM>();
    expectPlayableMxf(path);
    const MxfLayout layout(path);
    // 245 units split into 240 and 5. A partition's index follows its essence, so the 240 units
    // are indexed in the next partition and the last five in the footer.
    EXPECT_EQ(layout.outline(), "Hm b[240] bi[5] Fi RIP");
    EXPECT_EQ(layout.partitions[2].pack.bodySID, 2u);
    EXPECT_EQ(layout.partitions[2].pack.indexSID, 1u);

    const auto& entries = layout.partitions.front().metadata->primer().entries();
    // These ten local tags belong to the index table segment, and they have to stand together in
    // this order in the primer. The length is asserted first because the transform reads ten
    // entries without looking for the end.
    const auto first = std::ranges::find(entries, 0x3F0B, &MXF::SDK::Metadata::PrimerPack::Entry::localTag);
    ASSERT_GE(std::distance(first, entries.end()), 10);
    std::vector<std::uint16_t> tags;
    std::ranges::transform(first, first + 10, std::back_inserter(tags), [](const auto& e) { return e.localTag; });
    EXPECT_EQ(tags, (std::vector<std::uint16_t>{0x3F0B, 0x3F0C, 0x3F0D, 0x3F05, 0x3F06, 0x3F07, 0x3F08, 0x3F0E, 0x3F09,
                                                0x3F0A}));

    // The footer has no metadata, so this is the header's descriptor. It holds the GOP figures
    // because the header is rewritten once the stream has been seen.
    const auto& descriptor = finalDescriptor<MPEG2VideoDescriptor>(layout);
    EXPECT_EQ(descriptor.pictureEssenceCoding(), Labels::MPEG_2_422P_HL_Long_GOP_UL);
    EXPECT_EQ(descriptor.essenceContainer(), Labels::MPEG_ES_VIDEO_SID_0_CONTAINER_UL);
    EXPECT_EQ(descriptor.maxGOP(), 12u);
    EXPECT_EQ(descriptor.bPictureCount(), 2u);
}

TEST(XDCAMFlavour, PartitionsEvery240UnitsForARDZDFHDFAndEvery480Otherwise)
{
    Op1aTarget target({.coding = ClipCoding::MPEG2HD422, .frames = 245, .soundTracks = 8, .bits = 24});
    // 245 units stay below the limit of 480 and fill one partition. The same clip under HDF rules
    // passes the limit of 240 and is split.
    const MxfLayout plain(target.write<MXFTargetProcessorXDCAM>());
    EXPECT_EQ(plain.outline(), "Hm b[245] Fi RIP");
    EXPECT_GE(plain.partitions.front().pack.headerByteCount, 224u * 1024) << "224 KiB of it spare";
    EXPECT_LT(plain.partitions.front().pack.headerByteCount, 288u * 1024);

    const std::string path = target.constrain(ARD_ZDF_HDF).write<MXFTargetProcessorXDCAM>();
    expectPlayableMxf(path);
    const MxfLayout hdf(path);
    // The index of the last five units gets a body partition of its own ahead of the footer. The
    // header is held between 2,000,000 bytes and 2 MiB, which is 2,097,152.
    EXPECT_EQ(hdf.outline(), "Hm B[240] Bi[5] Bi Fi RIP");
    EXPECT_GE(hdf.partitions.front().pack.headerByteCount, 2'000'000u);
    EXPECT_LT(hdf.partitions.front().pack.headerByteCount, 2 * mebibyte);
    EXPECT_EQ(hdf.first<Preface>().isRIPPresent(), true);
}

TEST(XDCAMFlavour, RefusesSoundThatRDD9DoesNotPair)
{
    Op1aTarget target({.coding = ClipCoding::MPEG2HD422, .frames = 2, .soundTracks = 1, .channels = 6});
    EXPECT_THROW_MESSAGE(target.constrain(SMPTE_RDD9).write<MXFTargetProcessorXDCAM>(), Exceptions::OperationNotAllowed,
                         L"Annex B @ SMPTE RDD 9:2013: SMPTE RDD-9 requires the audio to have 2, 4 or 8 channels. 6 "
                         L"channels have been provided.");
}

TEST(XDCAMFlavour, HoldsTheFirstSoundTrackAndTheRateToRDD9)
{
    using Change = std::function<void(Op1aTarget&)>;
    const auto firstSound = [](Op1aTarget& target) { return AssetInfoHandler::soundTrack(*target.info, 0); };
    const struct {
        const char* name;
        Change change;
        const wchar_t* message;
    } refusals[] = {
        {"AIFF",
         [&](Op1aTarget& t) {
             firstSound(t)->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF;
         },
         L"As per section 5.4 @ SMPTE RDD 9:2013, only uncompressed PCM audio wrapped as AES3 is supported"},
        {"44.1 kHz", [&](Op1aTarget& t) { firstSound(t)->m_audioSamplingRate = 44100; },
         L"According to Table 1 in section 4 @ SMPTE RDD 9:2013, only 48KHz PCM audio is supported"},
        {"20 bits", [&](Op1aTarget& t) { firstSound(t)->m_quantizationBits = 20; },
         L"According to Table C.2 in section C @ SMPTE RDD 9:2013, only 16-bit or 24-bit PCM audio is supported"},
        {"4:1:0", [](Op1aTarget& t) { pictureOf(t).m_compressedData.value().m_verticalSubsampling = 4; },
         L"Unrecognized chroma subsampling having horizantal subsampling equal to 2 and vertical subsampling equal "
         L"to 4."},
        {"30 frames",
         [](Op1aTarget& t) {
             // The rate changes on all tracks alike, so the tracks still agree with each other and
             // it is the RDD 9 rule that refuses.
             for (const EssenceTrackInfo_ptr& track : t.info->m_tracks)
                 track->m_editRate = 30;
         },
         L"Unsupported edit rate of 30/1 for SMPTE RDD 9 wrapping."},
    };
    for (const auto& [name, change, message] : refusals) {
        SCOPED_TRACE(name);
        Op1aTarget target({.coding = ClipCoding::MPEG2HD422, .frames = 2, .soundTracks = 8, .bits = 24});
        change(target);
        EXPECT_THROW_MESSAGE(target.constrain(SMPTE_RDD9).write<MXFTargetProcessorXDCAM>(), Exceptions::BaseException,
                             message);
    }

    // RDD 9 pairs 4:2:2 pictures with eight channels of 24 bits, but other sound is written all the same.
    Op1aTarget target({.coding = ClipCoding::MPEG2HD422, .frames = 2, .soundTracks = 4, .bits = 16});
    const LogCapture log;
    expectPlayableMxf(target.constrain(SMPTE_RDD9).write<MXFTargetProcessorXDCAM>());
    const std::wstring pairing = L"Annex B @ SMPTE RDD 9:2013 strictly defines MPEG-2 4:2:2P@HL media to be paired "
                                 L"with 8 channels of 24 bit audio. Current media has ";
    EXPECT_TRUE(log.contains(Level::Warn, pairing + L"4 channels."));
    EXPECT_TRUE(log.contains(Level::Warn, pairing + L"16 quantization bits."));
}

// The coding label is the stream's, whatever the track claims.
TEST(XDCAMFlavour, RefusesAStreamOfMainProfileAtMainLevel)
{
    Op1aTarget target({.coding = ClipCoding::MPEG2OpenGOP, .frames = 2, .soundTracks = 0});
    // The claim is one that this flavour accepts, while the stream is of another kind. Only a look
    // into the stream can tell.
    pictureOf(target).m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35;
    EXPECT_THROW_MESSAGE(target.write<MXFTargetProcessorXDCAM>(), Exceptions::NotImplemented,
                         L" but XDCAM 420 was expected.");
}

TEST(J2KFlavour, PartitionsEvery480UnitsWithAFooterWithoutMetadata)
{
    Op1aTarget target(gstreamerClip(GStreamerClip::JPEG2000WithPCM, 4));
    const std::string path = target.write<MXFTargetProcessorJ2K>();
    expectDecodableMxf(path);
    const MxfLayout layout(path);
    EXPECT_EQ(layout.outline(), "Hm b[4] Fi RIP");
    EXPECT_EQ(kagOf(layout), 512u);
    // The pictures are the third value of each content package here, but the first in the IMF
    // track file below, hence valuesAt(0) there.
    EXPECT_TRUE(layout.valuesAt(2) == target.units[0]) << "the codestreams as they came";
    const auto& descriptor = finalDescriptor<CDCIEssenceDescriptor>(layout);
    const auto& codestream = dynamic_cast<JPEG2000PictureSubDescriptor&>(*descriptor.linkedSubDescriptor(0));
    EXPECT_FALSE(codestream.j2cLayout.isPresent()) << "outside IMF";
    EXPECT_EQ(descriptor.horizontalSubsampling(), 2u);
    EXPECT_EQ(descriptor.verticalSubsampling(), 2u);
}

// The codestreams are coded without an IMF profile; the track says what the host would have checked of them.
TEST(J2KFlavour, BringsAnRGBTrackFileIntoLineWithApplication2E)
{
    Op1aTarget target({.coding = ClipCoding::JPEG2000,
                       .frames = 3,
                       .soundTracks = 0,
                       .options = "-s 1920x1080 -c:v libopenjpeg -format j2k -pix_fmt gbrp10le -color_primaries bt709 "
                                  "-color_trc bt709"});
    PictureTrackInfo& picture = pictureOf(target);
    picture.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_IMF_2K_REVERSIBLE;
    // Picture data, CDCI data and RGBA data have to tell the same story: RGB at 10 bits without
    // subsampling, no CDCI levels, and a full range up to 1024 - 1 = 1023.
    picture.m_compressedData = CompressedData(COLORMODEL_RGB, 10, 1, 1);
    picture.m_cdciData.reset();
    picture.m_rgbaData = RGBAData{.m_componentMinRef = 0, .m_componentMaxRef = 1023};
    const std::string path = target.constrain(IMF_TRACK_FILE).write<MXFTargetProcessorJ2K>();
    expectDecodableMxf(path);
    const MxfLayout layout(path);
    EXPECT_EQ(kagOf(layout), 1u);
    EXPECT_TRUE(layout.valuesAt(0) == target.units[0]) << "the codestreams as they came";

    const auto& descriptor = finalDescriptor<RGBAEssenceDescriptor>(layout);
    EXPECT_EQ(descriptor.scanningDirection(), 0);
    EXPECT_FALSE(descriptor.storedF2Offset.isPresent());
    const auto& codestream = dynamic_cast<JPEG2000PictureSubDescriptor&>(*descriptor.linkedSubDescriptor(0));
    ASSERT_TRUE(codestream.j2cLayout.isPresent());
    // Green comes first in the coder's pixel format, but the layout has to name red, green and
    // blue in that order.
    MXF::SDK::Types::RGBALayout expected;
    expected.set(0, 'R', 10);
    expected.set(1, 'G', 10);
    expected.set(2, 'B', 10);
    EXPECT_EQ(*codestream.j2cLayout(), expected);
}

TEST(PredictiveFlavours, LineTracksUpWithThePicturesPreCharge)
{
    Op1aTarget target({.coding = ClipCoding::MPEG2HD422, .frames = 12, .soundTracks = 1});
    // A pre-charge of 2/25 s is two frames. Of the 12 written, the material package shows 12 - 2 =
    // 10, and the file package's tracks start at origin 2. The sound has no pre-charge, so two
    // silent units go ahead of it and its first real unit lands at index 2.
    pictureOf(target).m_framePreCharge = Rational64(2, 25);
    const std::string path = target.write<MXFTargetProcessorXDCAM>();
    const MxfLayout layout(path);
    EXPECT_EQ(packageDurationInSeconds(layout.first<MaterialPackage>()), Rational64(10, 25));
    for (const TimelineTrack* track : getAllEssenceTracks(layout.first<SourcePackage>()))
        EXPECT_EQ(track->origin(), 2);
    const std::vector<std::string> sound = layout.valuesAt(3);
    ASSERT_EQ(sound.size(), 12u);
    EXPECT_TRUE(std::ranges::all_of(sound[0] + sound[1], [](char byte) { return byte == 0; })) << "silence first";
    EXPECT_EQ(sound[2], target.units[1][0]);

    // A target shorter than the essence shortens the material package; the file package keeps the pre-charge ahead.
    const Rational64 duration = std::exchange(target.info->m_duration, Rational64(8, 25));
    const MxfLayout cut(target.write<MXFTargetProcessorXDCAM>());
    EXPECT_EQ(packageDurationInSeconds(cut.first<MaterialPackage>()), Rational64(8, 25));
    for (const TimelineTrack* track : getAllEssenceTracks(cut.first<SourcePackage>()))
        EXPECT_EQ(track->sequence()->duration(), 10);
    target.info->m_duration = duration;

    // The sound of a cut whose pictures are coded anew has the pre-charge that the pictures lost.
    pictureOf(target).m_framePreCharge = 0;
    AssetInfoHandler::soundTrack(*target.info, 0)->m_framePreCharge = Rational64(2, 25);
    const MxfLayout trimmed(target.write<MXFTargetProcessorXDCAM>());
    EXPECT_EQ(trimmed.valuesAt(3).at(0), target.units[1][2]);
}

TEST(EvenDurationSource, HandsOnPairsAndDropsAnUnpairedLastUnit)
{
    // Covers nothing, a lone unit, one pair and a long odd run. Integer division rounds down to
    // whole pairs, so 251 / 2 * 2 = 250 units are expected, and the warning appears for the odd
    // counts alone.
    for (const std::size_t count : {0u, 1u, 2u, 251u}) {
        SCOPED_TRACE(count);
        const Units units = numberedUnits(count);
        EvenDurationSource source(std::make_shared<ListSource>(units));
        const LogCapture log;
        Units read;
        while (const std::optional<DataIO::ElementUnit> unit = source.read())
            read.push_back(bytesOf(*unit));
        EXPECT_TRUE(source.endOfStream());
        EXPECT_EQ(read, Units(units.begin(), units.begin() + count / 2 * 2));
        EXPECT_EQ(log.contains(Level::Warn, L"Discarding the last edit unit in order to comply with the Sony XAVC "
                                            L"specification."),
                  count % 2 == 1);
    }
}

TEST(EvenDurationSource, WaitsForTheSecondOfAPairThatHasNotComeYet)
{
    const Units units = numberedUnits(2);
    const auto list = std::make_shared<ListSource>();
    EvenDurationSource source(list);
    list->push(unitOf(units[0]));
    // No unit and no end of stream together mean "not yet". The first unit is held back until its
    // partner arrives, and then both are handed out in order, so a reader has to ask endOfStream()
    // before it gives up.
    EXPECT_FALSE(source.read());
    EXPECT_FALSE(source.endOfStream());
    list->push(unitOf(units[1]));
    list->setEnded(true);
    EXPECT_EQ(bytesOf(*source.read()), units[0]);
    EXPECT_EQ(bytesOf(*source.read()), units[1]);
    EXPECT_TRUE(source.endOfStream());
}

// A queue whose writer closes it while the reader waits gives that reader an empty unit.
TEST(EvenDurationSource, TakesAnEmptyUnitForNoPartner)
{
    const Units units = numberedUnits(3);
    const auto list = std::make_shared<ListSource>();
    EvenDurationSource source(list);
    for (const Bytes& unit : units)
        list->push(unitOf(unit));
    // Stands in the place of a fourth unit. Counting it as a partner would let the third one
    // through; instead the third is dropped with the same warning as at a plain odd end.
    list->push(DataIO::ElementUnit());
    list->setEnded(true);
    const LogCapture log;
    Units read;
    while (const std::optional<DataIO::ElementUnit> unit = source.read())
        read.push_back(bytesOf(*unit));
    EXPECT_EQ(read, Units(units.begin(), units.begin() + 2));
    EXPECT_TRUE(source.endOfStream());
    EXPECT_TRUE(log.contains(Level::Warn, L"Discarding the last edit unit in order to comply with the Sony XAVC "
                                          L"specification."));
}

} // namespace

/*
 * Checks how several input sound tracks are merged into the one descriptor of a written track, and
 * how sound and data tracks find an analyser. The first half works on a bare descriptor: Sound
 * appends two stereo tracks to the customizer, a test edits them, and customize() applies the
 * rules twice. The middle part normalises AES3 channel status, whose first byte is put together
 * from the bit constants. The last tests write whole files through Op1aTarget and read them back,
 * or expect the write to throw.
 */
#include "Processors/Op1a/Customizers/SoundAnalyzerCustomizerImpl.h"

#include "Model/CompoundTrackInfo.h"
#include "Model/DataTrackInfo.h"
#include "Processors/Op1a/Customizers/ChannelStatusNormalization.h"
#include "Utilities/Media/Labels.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Op1aTarget.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::Processors::Op1a;
using enum SoundTrackInfo::SoundEssenceEncoding;
using enum SoundTrackInfo::SoundEssenceWrapping;
using MXF::SDK::Types::DataStream;
using PresetsAndOverrides::ContainerTemplate;
using testing::ElementsAre;
using testing::HasSubstr;
namespace Labels = Utilities::EssenceUtilities::Labels;

/// A written track that is fed by two stereo tracks.
struct Sound {
    explicit Sound(const ConstraintFlags& flags = {}) : delivery(flags)
    {
        // These stand for what an analyser has already put in. The 32 lets a test tell a depth
        // carried over from the tracks from one left alone, and the HDF rules refuse a descriptor
        // that is not locked.
        descriptor.locked(true);
        descriptor.quantizationBits(32);
        // The order counts: channels are numbered, and AES3 entries joined, in the order in which
        // the tracks are appended.
        customizer.appendTrack(first);
        customizer.appendTrack(second);
    }

    /// Twice, as in a file with a footer. Gives the warnings.
    std::vector<std::wstring> customize()
    {
        const LogCapture log(LogCapture::Level::Warn);
        customizer.updateGenericSoundDescriptor(descriptor);
        customizer.updateGenericSoundDescriptor(descriptor);
        return log.lines();
    }

    MXF::SDK::Metadata::PartitionMetadata metadata;
    AES3AudioEssenceDescriptor& descriptor = metadata.create<AES3AudioEssenceDescriptor>();
    SoundTrackInfo_ptr first = sampleSoundTrack(1, 2);
    SoundTrackInfo_ptr second = sampleSoundTrack(2, 2);
    std::shared_ptr<MultiChannelAudioInfo> labels = std::make_shared<MultiChannelAudioInfo>();
    AnalyzerCustomizerImpl delivery;
    SoundAnalyzerCustomizerImpl customizer{delivery, labels};
};

/// A minimum block: all is said in its first byte.
DataStream channelStatus(std::uint8_t firstByte)
{
    // The other 23 bytes are zero, as the array zeroes whatever its initialiser leaves out.
    const std::array<std::uint8_t, 24> block{firstByte};
    return DataStream(block);
}

TEST(SoundRules, CarriesOverWhatAllTracksAgreeOn)
{
    Sound sound;
    sound.first->m_audioRefLevel = -20;
    sound.second->m_audioRefLevel = -18;
    sound.first->m_referenceImageEditRate = sound.second->m_referenceImageEditRate = 25;
    sound.second->m_referenceAudioAlignmentLevel = -18;
    sound.second->m_quantizationBits = 20;
    sound.first->m_aes3Data = {{1}, {}};

    // Three warnings in all, although customize() applies the rules twice. The alignment level
    // that only the second track has is dropped silently, and the disputed bit depth leaves the
    // descriptor's 32 in place.
    EXPECT_THAT(sound.customize(),
                ElementsAre(HasSubstr(L"Audio Ref Level, therefore"), HasSubstr(L"Quantization Bits therefore"),
                            HasSubstr(L"Not preserving AES3 data")));
    EXPECT_FALSE(sound.descriptor.audioRefLevel() || sound.descriptor.referenceAudioAlignmentLevel() ||
                 sound.descriptor.channelStatusMode.isPresent() || sound.descriptor.channelAssignment());
    EXPECT_EQ(sound.descriptor.referenceImageEditRate(), Rational32(25));
    EXPECT_EQ(sound.descriptor.quantizationBits(), 32u);
    EXPECT_EQ(sound.descriptor.soundEssenceCompression(), Labels::SMPTE382_UNCOMPRESSED_SOUND_ESSENCE_CODING_UL);

    sound.second->m_audioRefLevel = -20;
    sound.second->m_quantizationBits = 24;
    sound.first->m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E;
    // The lists are joined end to end: modes 1, 1 and 2, then blocks 1, 2 and 3. Only the first
    // track is marked as Dolby E, and its label is the one written.
    sound.first->m_aes3Data = {{1, 1}, {channelStatus(1), channelStatus(2)}};
    sound.second->m_aes3Data = {{2}, {channelStatus(3)}};
    sound.customize();
    EXPECT_EQ(sound.descriptor.audioRefLevel(), -20);
    EXPECT_EQ(sound.descriptor.quantizationBits(), 24u);
    EXPECT_EQ(sound.descriptor.soundEssenceCompression(), Labels::DOLBY_E_SOUND_ESSENCE_CODING);
    EXPECT_THAT(sound.descriptor.channelStatusMode(), ElementsAre(1, 1, 2));
    EXPECT_THAT(sound.descriptor.fixedChannelStatusData(),
                ElementsAre(channelStatus(1), channelStatus(2), channelStatus(3)));
}

TEST(SoundRules, LabelsAreWrittenOnceAndNumberedAcrossTheTracks)
{
    Sound sound;
    const TrackMCAData labels = sampleLabels(2);
    labels.audioChannels[1]->m_rfc5646SpokenLanguage = L"en-US";
    sound.labels->add(*sound.first, labels);
    sound.first->m_channelData.resize(2);
    sound.second->m_channelData.resize(2);
    // Labels were added for the first track only, yet the second channel of both tracks refers to
    // one by UUID. Numbering runs on across the tracks, which makes them channels 2 and 2 + 2 = 4.
    sound.first->m_channelData[1].channelUUID = numberedUUID(1);
    sound.second->m_channelData[1].channelUUID = numberedUUID(2);
    sound.customize();

    const auto& written = sound.descriptor.linkedSubDescriptors;
    // One group of groups, one group and two channels. If the second pass appended them again
    // there would be eight.
    ASSERT_EQ(written.count(), 4u);
    EXPECT_EQ(dynamic_cast<GroupOfSoundfieldGroupsLabelSubDescriptor&>(*written(0)).mcaTagSymbol(), L"ggMPg");
    EXPECT_THAT(dynamic_cast<SoundfieldGroupLabelSubDescriptor&>(*written(1)).groupOfSoundfieldGroupsLinkID(),
                ElementsAre(numberedUUID(200)));
    const auto channels = written.ofClass<AudioChannelLabelSubDescriptor>();
    EXPECT_EQ(channels.at(0)->mcaChannelID(), 2u);
    EXPECT_FALSE(channels.at(0)->rfc5646SpokenLanguage.isPresent());
    EXPECT_EQ(channels.at(1)->mcaChannelID(), 4u);
    EXPECT_EQ(channels.at(1)->rfc5646SpokenLanguage(), "en-US");
    EXPECT_EQ(channels.at(1)->soundfieldGroupLinkID(), numberedUUID(100));
}

// Byte 0 of AES3, bit 0 first: professional, not audio, three bits of emphasis, unlocked, two bits of frequency.
constexpr std::uint8_t professional48k = 0x81;
// Bit 2 alone states that there is no emphasis, while zero in all three bits leaves the question
// open. Joined with the professional 48 kHz byte it gives 0x81 | 0x04 = 0x85.
constexpr std::uint8_t noEmphasis = 0x04;
constexpr std::uint8_t emphasis50_15us = 0x0c;
constexpr std::uint8_t unlocked = 0x20;

TEST(SoundRules, HDFWantsOneLockedBlockWithoutEmphasis)
{
    Sound sound({.m_ardZdfHdf = true});
    // Empty AES3 data on one track and 0x81 | 0x20 = 0xa1 on the other end as two blocks of 0x85:
    // the unlocked bit is cleared and the lack of emphasis stated.
    sound.first->m_aes3Data.emplace();
    sound.second->m_aes3Data = {{1}, {channelStatus(professional48k | unlocked)}};
    sound.customize();
    EXPECT_THAT(sound.descriptor.channelStatusMode(), ElementsAre(1, 1));
    const DataStream expected = channelStatus(professional48k | noEmphasis);
    EXPECT_THAT(sound.descriptor.fixedChannelStatusData(), ElementsAre(expected, expected));

    // Emphasis that is signalled, 0x81 | 0x0c = 0x8d, is refused instead of being rewritten.
    sound.second->m_aes3Data = {{1}, {channelStatus(professional48k | emphasis50_15us)}};
    EXPECT_THROW_MESSAGE(sound.customize(), Exceptions::InvalidValue, L"has emphasis signaled");
    sound.second->m_aes3Data = {{1, 1}, {}};
    EXPECT_THROW_MESSAGE(sound.customize(), Exceptions::InvalidElement, L"more than one channel status mode");
    // The doubled mode of the step before is still in place, so this message also shows that the
    // locked state is tested first.
    sound.descriptor.locked(false);
    EXPECT_THROW_MESSAGE(sound.customize(), Exceptions::InvalidValue, L"Locked/Unlocked set to '1'");
}

TEST(SoundRules, SonyWantsMinimumBlocksToDenyEmphasis)
{
    const SoundTrackInfo_ptr track = sampleSoundTrack(1, 3);
    EXPECT_EQ(normalizeAES3ForSony(track), track);

    const DataStream silent = channelStatus(professional48k);
    // Mode 1 marks a minimum block. The first block becomes 0x85, the second belongs to mode 2 and
    // stays 0x81, and the third channel has a mode but no block to go with it.
    track->m_aes3Data = {{1, 2, 1}, {silent, silent}};
    const LogCapture log(LogCapture::Level::Warn);
    EXPECT_THAT(normalizeAES3ForSony(track)->m_aes3Data->m_fixedChannelStatusDataVector,
                ElementsAre(channelStatus(professional48k | noEmphasis), silent));
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr(L"AES3 Emphasis Mode is not indicated")));
    // The change was made in a copy; the caller's track still holds the block it came with.
    EXPECT_EQ(track->m_aes3Data->m_fixedChannelStatusDataVector.front(), silent);
}

const Clip clip{.coding = ClipCoding::ProRes, .frames = 25};

SoundTrackInfo& soundOf(const AssetInfo& asset)
{
    // Track 0 is the picture and track 1 the sound in these targets. A track of another kind makes
    // the cast throw.
    return dynamic_cast<SoundTrackInfo&>(*asset.m_tracks.at(1));
}

TEST(SoundAndDataAnalyzers, CompressedSoundKeepsItsBytesAndItsEncoding)
{
    // The last two rows encode the same stream, so the difference that is read back comes from the
    // encoding claimed by the track, not from the bytes.
    const struct {
        SoundTrackInfo::SoundEssenceEncoding encoding;
        std::string options;
    } cases[] = {{ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2, "-f mp2"},
                 {ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC, "-f adts"},
                 {ASSETINFO_SOUNDESSENCEENCODING_MPEG4_AAC_LC_SBR, "-f adts"}};
    for (const auto& [encoding, options] : cases) {
        SCOPED_TRACE(encoding);
        const std::string stream = outputOf("ffmpeg -v error -f lavfi -i sine=r=48000:d=0.9 " + options + " -");
        Op1aTarget target(clip);
        target.units[1] = {stream};
        soundOf(*target.info).m_soundEssenceEncoding = encoding;
        soundOf(*target.info).m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;

        const std::string path = target.write();
        EXPECT_TRUE(streamBytes(path, 1) == stream);
        EXPECT_EQ(soundOf(*describeOp1a(path)).m_soundEssenceEncoding, encoding);
    }
}

TEST(SoundAndDataAnalyzers, WrappingAndDataFamilyReadBack)
{
    for (const auto& [wrapping, family] :
         {std::pair{ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382, DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC},
          {ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382, DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI}}) {
        Op1aTarget target(clip);
        soundOf(*target.info).m_soundEssenceWrapping = wrapping;
        const DataTrackInfo_ptr data = sampleDataTrack(9);
        data->m_dataEssenceEncodingFamily = family;
        target.info->m_tracks.push_back(data);
        // Units run parallel to the tracks, and the data track gets one for each frame of the
        // clip.
        target.units.emplace_back(clip.frames, std::string(2, '\0'));

        const std::string path = target.write();
        const AssetInfo_ptr written = describeOp1a(path);
        EXPECT_TRUE(streamBytes(path, 1) == streamBytes(op1aClip(clip), 1));
        EXPECT_EQ(soundOf(*written).m_soundEssenceWrapping, wrapping);
        EXPECT_EQ(dynamic_cast<DataTrackInfo&>(*written->m_tracks.at(2)).m_dataEssenceEncodingFamily, family);
    }
}

TEST(SoundAndDataAnalyzers, RefusesTracksWithoutAnAnalyzer)
{
    Op1aTarget target(clip);
    soundOf(*target.info).m_soundEssenceWrapping = ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331;
    EXPECT_THROW_MESSAGE(target.write(), Exceptions::NotImplemented, L"this wrapping type: AES-3 ST 331.");
    // The unsupported wrapping is still set, so this message shows that the encoding is looked at
    // first.
    soundOf(*target.info).m_soundEssenceEncoding = ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF;
    EXPECT_THROW_MESSAGE(target.write(), Exceptions::NotImplemented, L"this encoding type:Uncompressed AIFF.");
    target.info->m_tracks[1] = std::make_shared<DataTrackInfo>();
    EXPECT_THROW_MESSAGE(target.write(), Exceptions::NotImplemented, L"Data analyzer not implemented for this essence");
    target.info->m_tracks[1] = std::make_shared<CompoundTrackInfo>();
    EXPECT_THROW_MESSAGE(target.write(), Exceptions::InvalidFormat, L"Compound track without video.");

    Op1aTarget delivery({.coding = ClipCoding::DV25, .frames = 2, .soundTracks = 8});
    delivery.info->m_tracks.push_back(sampleDataTrack(20));
    delivery.units.push_back({std::string(2, '\0')});
    EXPECT_THROW_MESSAGE(delivery.constrain(ContainerTemplate::ARD_ZDF_SDF).write(), Exceptions::InvalidFormat,
                         L"Data content is not allowed");
}

} // namespace

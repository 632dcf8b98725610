#include "Kiv/Utilities/StringHelper.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Ozm/OzmReadingObjectsContainer.h"
#include "Ozm/OzmUtilities.h"
#include "Utilities/UzoUtils.h"
#include "platform/Components/ComponentFactory.h"
#include "platform/Components/JovixHost.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/Plugins/VoskClip.h>

#include <gtest/gtest.h>

#include <map>

// A plug-in whose streams say what a test tells them, for the answers that real media rarely gives.

namespace {

using namespace Vantrel;
using namespace TestSupport;
namespace OzmUtilities = Vantrel::Ozm::OzmUtilities;

constexpr _uzoUID CLSID_Scripted = uzoUid("6D0C2B19-1E7A-4F35-A8C4-93B5E0D27F61");

/// What the stream reports; samples without an entry are ordinary pictures of an unknown key.
struct Script {
    std::uint32_t modes = VoskAccessMode_SampleMapper;
    std::uint64_t sampleCount = 100;
    std::map<std::uint64_t, tagSAMPLEBASEINFO> samples;
    bool seekFails = false;
};

Script g_script;

class ScriptedCompressed : public Jovix::Uzo::Implements<IVoskStreamCompressedProvider> {
public:
    UzoResult Seek(std::uint64_t position, std::uint64_t* preCharge) override
    {
        if (g_script.seekFails)
            return UzoResult_Failed;
        *preCharge = position % 12;
        return UzoResult_OK;
    }
    UzoResult NextSampleCollection(IVoskSampleCollection** collection) override
    {
        *collection = nullptr;
        return UzoResult_NotFound;
    }
};

class ScriptedStreams : public Jovix::Uzo::Implements<IVoskStreamInfo> {
public:
    UzoResult Prepare() override { return UzoResult_OK; }
    std::uint32_t GetAccessModes(std::uint32_t) override { return g_script.modes; }
    UzoResult GetStreamAccessor(std::uint32_t, VoskAccessMode mode, IUzoUnknown** accessor) override
    {
        *accessor = nullptr;
        if (mode != VoskAccessMode_CompressedSampleProvider)
            return UzoResult_NotFound;
        *accessor = uzoQuery<IUzoUnknown>(Jovix::Uzo::makeComponent<ScriptedCompressed>()).detach();
        return UzoResult_OK;
    }
    std::uint64_t GetSampleCount(std::uint32_t) override { return g_script.sampleCount; }
    UzoResult GetSampleBaseInfo(std::uint32_t, std::uint64_t position, tagSAMPLEBASEINFO* info) override
    {
        const auto found = g_script.samples.find(position);
        if (found == g_script.samples.end())
            return UzoResult_OutOfRange;
        *info = found->second;
        return UzoResult_OK;
    }
};

class ScriptedHandler : public Jovix::Uzo::Implements<IVoskStreamHandler> {
public:
    UzoResult OpenClip(const wchar_t*, IVoskClip** clip) override
    {
        *clip = nullptr;
        return UzoResult_NotFound;
    }
    UzoResult CreateStreamInfo(const AAFMobID&, IVoskReadFileAccess*, IVoskStreamInfo** info) override
    {
        *info = Jovix::Uzo::makeComponent<ScriptedStreams>().detach();
        return UzoResult_OK;
    }
};

tagSAMPLEBASEINFO sample(std::int64_t keyFrameOffset, std::int64_t temporalOffset, bool randomAccess)
{
    tagSAMPLEBASEINFO info;
    info.keyFrameOffset = keyFrameOffset;
    info.temporalOffset = temporalOffset;
    info.flags = randomAccess ? tagSAMPLEBASEINFO::flagRandomAccess | tagSAMPLEBASEINFO::flagFrameTypeI
                              : tagSAMPLEBASEINFO::flagFrameTypeI;
    return info;
}

class OzmScriptedPreCharge : public ::testing::Test {
protected:
    OzmScriptedPreCharge()
    {
        startLibrary();
        static const bool registered = [] {
            UzoPtr<IUzoComponentFactory> library;
            Jovix::Uzo::CPIUzoUnknown::Factory::Acquire(library.outArg());
            uzoQuery<Jovix::Uzo::IComponentRegistry>(library)->registerClass(
                Jovix::Uzo::componentClass<ScriptedHandler>(CLSID_Scripted, L"Scripted",
                                                            UzoCompType_VoskStreamHandler));
            return true;
        }();
        (void)registered;
        g_script = {};
        writeFile(m_folder.file("media"), "bytes");
        m_track.m_trackType = TrackInfo::ASSETINFO_TRACKTYPE_PICTURE;
        m_track.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_LONGG_HIGH;
        m_track.m_sampleRate = MXF::SDK::Templates::Rational32(25);
        m_track.m_mediaFile = Kiv::Utilities::StringHelper::stringToWstring(m_folder.file("media"));
    }

    Rational64 preCharge(long long startFrame)
    {
        Ozm::OzmReadingObjectsContainer container;
        return OzmUtilities::computeTrackFramePreCharge(container, Rational64(startFrame, 25), Rational64(4), m_track,
                                                        Utilities::toMxfUuid(CLSID_Scripted), 0);
    }

    TempDirectory m_folder;
    PictureTrackInfo m_track;
};

TEST_F(OzmScriptedPreCharge, LongGOPAVCGoesBackToAPointWhereDecodingCanStart)
{
    // Key pictures at 0, 10 and 20; only the first is a random-access point. Sample 25 is stored at 26.
    g_script.samples = {{0, sample(0, 0, true)},    {9, sample(-9, 0, false)}, {10, sample(0, 0, false)},
                        {19, sample(-9, 0, false)}, {20, sample(0, 0, false)}, {25, sample(-5, 1, false)},
                        {26, sample(-6, -1, false)}};
    EXPECT_EQ(preCharge(25), Rational64(25, 25));
    {
        ScopedFeature cutter(Utilities::Features::KX_CUTTER);
        EXPECT_EQ(preCharge(25), Rational64(15, 25)) << "one step further back, for the GOP closer";
    }
    m_track.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_HL_LONG_GOP;
    EXPECT_EQ(preCharge(25), Rational64(5, 25)) << "other pictures start at the first key picture";
}

TEST_F(OzmScriptedPreCharge, APlugInThatCannotTellGivesNoneAndOneThatContradictsItselfFails)
{
    LogCapture log;
    g_script.samples = {{25, sample(-5, tagSAMPLEBASEINFO::unknownOffset, false)}};
    EXPECT_EQ(preCharge(25), Rational64(0));
    EXPECT_TRUE(log.contains(L"Plug-in failed returning sample base info. Skipping frame pre-charge computation."));

    g_script.samples = {{25, sample(tagSAMPLEBASEINFO::unknownOffset, 0, false)}};
    EXPECT_EQ(preCharge(25), Rational64(0));
    EXPECT_TRUE(log.contains(L"Plug-in failed determining previous keyframe for the start position."));

    g_script.samples = {{25, sample(2, 0, false)}};
    EXPECT_THROW_MESSAGE(preCharge(25), Exceptions::InvalidValue,
                         L"Invalid keyframe offset value '2' received from the plug-in for the position '25'.");

    g_script.samples = {{25, sample(0, 3, false)}};
    EXPECT_THROW_MESSAGE(preCharge(25), Exceptions::InvalidState,
                         L"Failed to get base sample information from JovixOzmHost for position 28.");

    g_script.modes = VoskAccessMode_CompressedSampleProvider;
    EXPECT_EQ(preCharge(29), Rational64(5, 25)) << "the provider's own count";
    g_script.seekFails = true;
    EXPECT_EQ(preCharge(29), Rational64(0));
    EXPECT_TRUE(log.contains(L"Plug-in failed seek to the start position for CompressedSampleProvider."));
}

} // namespace

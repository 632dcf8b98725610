#include "Kiv/Utilities/StringHelper.h"
#include "Ozm/OzmUtilities.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/TimeCode.h"
#include "tests/Ozm/TestClips.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/MetadataExtractor.h>
#include <Vantrel/VolumeInfo.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

using namespace Vantrel;
using namespace TestSupport;

std::wstring wide(const std::string& text)
{
    return Kiv::Utilities::StringHelper::stringToWstring(text);
}

std::string narrow(const std::wstring& text)
{
    return Kiv::Utilities::StringHelper::wstringToString(text);
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OzmVolumeInfo : public ::testing::Test {
protected:
    OzmVolumeInfo()
    {
        registerTestPlugin();
        std::filesystem::create_directory(m_volume);
    }

    /// A clip file in the volume, with its AAF.
    void addClip(const std::string& file, std::uint8_t package, bool withPicture, std::int64_t tapeStart,
                 const std::wstring& name)
    {
        const std::string path = m_volume + "/" + file;
        const MXF::SDK::Types::UMID32 umid = testPackageUMID(package);
        writeTestClip(path, umid, testClipAAF(wide(path), umid, withPicture, tapeStart, name), withPicture);
    }

    std::shared_ptr<VolumeInfo> extract(const std::string& root, const std::wstring& prefix = L"cam")
    {
        const IVolumeInfo_ptr volume =
            MetadataExtractor().extractOzmVolumeInfo(wide(root).c_str(), wide(m_output).c_str(), prefix.c_str());
        const auto* const info = dynamic_cast<const VolumeInfo*>(volume.get());
        EXPECT_NE(info, nullptr);
        return std::make_shared<VolumeInfo>(*info);
    }

    TempDirectory m_folder;
    const std::string m_volume = m_folder.file("CARD 7");
    const std::string m_output = m_folder.file("aaf/out");
};

TEST_F(OzmVolumeInfo, ListsTheClipsOfAVolumeByTimecodeAndSavesTheirAAF)
{
    constexpr std::int64_t hour = 3600 * 25;
    addClip("A.vtc", 1, true, 12 * hour, L"Late");
    addClip("B.vtc", 2, false, 9 * hour, L"Sound only");
    addClip("C.vtc", 3, true, 10 * hour, L"Early");

    const auto volume = extract(m_volume);
    EXPECT_EQ(std::wstring(volume->volumeName()), L"CARD 7");
    ASSERT_EQ(volume->clipInfoCount(), 2u) << "the clip without pictures is left out by default";
    const ClipInfo& first = volume->clipInfoAt(0);
    const ClipInfo& second = volume->clipInfoAt(1);
    EXPECT_EQ(std::wstring(first.clipName()), L"Early");
    EXPECT_EQ(std::wstring(second.clipName()), L"Late");
    EXPECT_LT(first.startOfMedia().toFrameCounter(), second.startOfMedia().toFrameCounter());
    EXPECT_EQ(first.duration(), 50);
    EXPECT_EQ(first.editRate(), MXF::SDK::Templates::Rational32(25));
    EXPECT_EQ(std::wstring(first.masterMobId()).size(), 68u);
    EXPECT_NO_THROW(Ozm::OzmUtilities::MobIDStringToUMID32(first.masterMobId()));

    const std::regex name(R"(cam_\d\d-\d\d-\d{4}_\d\d-\d\d-\d\d-\d{6}\.(aaf|aafnovideo))");
    const std::vector<std::string> saved = filesIn(m_output);
    ASSERT_EQ(saved.size(), 3u);
    for (const std::string& file : saved)
        EXPECT_TRUE(std::regex_match(file, name)) << file;
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const std::string& file) { return file.ends_with(".aafnovideo"); }),
              1);
    for (const ClipInfo* clip : {&first, &second})
        EXPECT_TRUE(std::filesystem::exists(narrow(clip->aafPath()))) << narrow(clip->aafPath());

    ScopedFeature listEverything(Utilities::Features::OZM_DISABLE_CLIPS_WITHOUT_VIDEO, false);
    const auto all = extract(m_volume);
    ASSERT_EQ(all->clipInfoCount(), 3u);
    EXPECT_EQ(std::wstring(all->clipInfoAt(0).clipName()), L"Sound only");
}

TEST_F(OzmVolumeInfo, OneFileIsAVolumeNamedUnknown)
{
    addClip("A.vtc", 1, true, 0, L"");
    const auto volume = extract(m_volume + "/A.vtc", L"");
    EXPECT_EQ(std::wstring(volume->volumeName()), L"Unknown");
    ASSERT_EQ(volume->clipInfoCount(), 1u);
    EXPECT_EQ(std::wstring(volume->clipInfoAt(0).clipName()), L"A") << "a clip without a name takes its file's";
    EXPECT_TRUE(filesIn(m_output).front().starts_with("_")) << "an empty prefix";
}

TEST_F(OzmVolumeInfo, SkipsAClipWhoseAAFHasNoMasterMobAndSavesNothingOfIt)
{
    const std::string path = m_volume + "/A.vtc";
    writeTestClip(path, testPackageUMID(), "no AAF at all");
    addClip("B.vtc", 2, true, 0, L"Good");
    LogCapture log;
    const auto volume = extract(m_volume);
    ASSERT_EQ(volume->clipInfoCount(), 1u);
    EXPECT_EQ(std::wstring(volume->clipInfoAt(0).clipName()), L"Good");
    EXPECT_TRUE(log.contains(L"Could not get neccessary master mob info from AAF. Skip getting clip info."));
    EXPECT_EQ(filesIn(m_output).size(), 1u);
}

TEST_F(OzmVolumeInfo, RefusesWhatNoPlugInTakes)
{
    writeFile(m_volume + "/notes.txt", "nothing for a plug-in");
    EXPECT_THROW_MESSAGE(extract(m_volume + "/notes.txt"), Exceptions::IOError,
                         L"Could not find stream handler for specified path.");
    EXPECT_THROW_MESSAGE(extract(m_volume), Exceptions::IOError, L"Could not find volume handler for specified path.");
    EXPECT_THROW_MESSAGE(extract(m_folder.file("missing")), Exceptions::IOError,
                         L"The Volume root folder or file specified does not exist");
    writeFile(m_folder.file("file"), "x");
    EXPECT_THROW_MESSAGE(
        MetadataExtractor().extractOzmVolumeInfo(wide(m_volume).c_str(), wide(m_folder.file("file")).c_str(), L"cam"),
        Exceptions::OperationNotAllowed, L"Path provided as AAF output folder is a path to file.");
}

TEST_F(OzmVolumeInfo, AbsentRootIsLoggedAndRefused)
{
    LogCapture log;
    EXPECT_THROW_MESSAGE(MetadataExtractor().extractOzmVolumeInfo(nullptr, wide(m_output).c_str(), L"cam"),
                         Exceptions::OperationNotAllowed, L"Path for volume root folder or file is empty.");
    EXPECT_TRUE(log.contains(LogCapture::Level::Info, L"Extracting Ozm Volume Info from: "));
}

} // namespace

#include "tests/Support/CheckText.h"
#include "tests/Support/Command.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LoopbackServer.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/Probe.h"
#include "tests/Support/ProcessLimits.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The example hosts as a user runs them: their output, their messages and their exit status.

namespace {

using namespace TestSupport;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;

const std::string examples = VANTREL_EXAMPLES_FOLDER;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

/// Runs an example with the arguments, which are given as they would be typed, and variables of the environment as
/// the shell takes them ("LC_ALL=C "). The jobs here take seconds at most, under the sanitizers on a busy machine too:
/// an example that has not ended after minutes hangs, and fails the test.
Outcome runExample(const std::string& example, const std::string& arguments, const std::string& environment = "")
{
    constexpr std::chrono::minutes bound{2};
    const TempDirectory folder;
    const CommandResult result = runCommand(environment + examples + "/" + example + " " + arguments + " > " +
                                                folder.file("out") + " 2> " + folder.file("err"),
                                            bound);
    EXPECT_TRUE(result.ended) << example << " " << arguments << " had not ended after " << bound.count()
                              << " minutes, and was killed";
    const std::string err = readFile(folder.file("err"));
    // What the library tells a host is shown to its user here, who must read no code in it. The examples lead their
    // lines with tags of their own; the dynamic loader's report, where a test asks for it, leads its own with the
    // process's number and a tab, and is no message of ours.
    static const std::regex tag("^(error|warning|cancelling|usage): ");
    static const std::regex loaderReport("^ *[0-9]+:\t");
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, loaderReport))
            expectNoCode(wide(std::regex_replace(line, tag, "")));
    }
    return {result.exitCode, readFile(folder.file("out")), err};
}

TEST(Describe, PrintsWellFormedXMLThatAgreesWithFfprobe)
{
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 12, .channels = 2});
    const Outcome outcome = runExample("describe", shellQuoted(clip));
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    const TempDirectory folder;
    writeFile(folder.file("info.xml"), outcome.out);
    EXPECT_EQ(runCommand("xmllint --noout " + folder.file("info.xml")).exitCode, 0);
    EXPECT_EQ(elementText(outcome.out, "ContainerKind"), "MXF OP 1a");
    EXPECT_EQ(elementText(outcome.out, "ImageWidth") + " " + elementText(outcome.out, "ImageHeight"),
              probe(clip, "stream=width,height", "-select_streams v"));
    EXPECT_EQ(elementText(outcome.out, "Numerator") + "/" + elementText(outcome.out, "Denominator"),
              probe(clip, "stream=r_frame_rate", "-select_streams v"));
    EXPECT_EQ(elementText(outcome.out, "Duration"),
              probe(clip, "stream=nb_read_frames", "-count_frames -select_streams v"));
    EXPECT_EQ(elementText(outcome.out, "FrameCounter"), "900000") << "10:00:00:00 at 25 frames a second";
    EXPECT_EQ(elementText(outcome.out, "ChannelCount"), probe(clip, "stream=channels", "-select_streams a"));
}

TEST(Convert, RewrapsAndListsWhatItWrote)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .channels = 2});
    const Outcome outcome = runExample("convert", shellQuoted(clip) + " " + folder.file("out.mxf"));

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, folder.file("out.mxf") + "\n");
    EXPECT_EQ(outcome.err, "") << "no progress bar without a terminal";
    expectPlayableMxf(folder.file("out.mxf"));
}

TEST(Convert, ListsWhatAFailedJobKeptAndNothingWhereItKeptNothing)
{
    const TempDirectory folder;
    const std::string whole = readFile(op1aClip({.coding = ClipCoding::DV25, .frames = 10, .channels = 2}));
    // Cut in its body, the job writes what it could read and fails; cut in its header, it writes nothing.
    for (const std::size_t size : {whole.size() / 2, std::size_t{2000}}) {
        writeFile(folder.file("cut.mxf"), whole.substr(0, size));
        std::filesystem::remove(folder.file("out.mxf"));
        const Outcome outcome =
            runExample("convert", "--wait 200 " + folder.file("cut.mxf") + " " + folder.file("out.mxf"));
        EXPECT_EQ(outcome.status, 1) << size;
        EXPECT_THAT(outcome.err, HasSubstr("error: ")) << size;
        if (size > 2000) {
            // A warning shows its story, not the heading of the library's generic ones.
            EXPECT_THAT(outcome.err, HasSubstr("warning: The essence of '" + folder.file("cut.mxf") + "' ends early"));
        }
        EXPECT_THAT(outcome.err, Not(HasSubstr("Unspecified warning"))) << size;
        EXPECT_EQ(outcome.out, std::filesystem::exists(folder.file("out.mxf")) ? folder.file("out.mxf") + "\n" : "")
            << size;
        EXPECT_EQ(std::filesystem::exists(folder.file("out.mxf")), size > 2000) << size;
    }
}

/// The library copied into `folder`, with those of its modules that are not `left` beside it, and the examples' log
/// module, so that the loader finds it before the one of the build folder.
void copyLibraryWithout(const TempDirectory& folder, const std::string& left)
{
    std::filesystem::copy_file(examples + "/../libvantrel.so.1", folder.file("libvantrel.so.1"));
    for (const std::string module :
         {"libvantrel-xml.so.1", "libvantrel-xslt.so.1", "libvantrel-log.so.1", "libexample-console-log.so"})
        if (module != left)
            std::filesystem::create_symlink(examples + "/../" + module, folder.file(module));
}

TEST(Examples, SaySoWhenAModuleOfTheLibraryIsMissing)
{
    // convert --verbose hands the library an appender, so the library opens its logging module as it starts.
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 12, .channels = 2});
    const struct {
        std::string module;
        std::string command;
        std::string error;
    } cases[] = {
        {"libvantrel-xml.so.1", "describe", "error: The XML parser cannot start: The XML parser "},
        {"libvantrel-log.so.1", "convert --verbose",
         "error: log4cplus cannot be had for the library's log: The logging module "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.module);
        const TempDirectory folder;
        copyLibraryWithout(folder, row.module);
        const std::string example = row.command.substr(0, row.command.find(' '));
        const std::string arguments = row.command.substr(example.size()) + " " + shellQuoted(clip) +
                                      (example == "convert" ? " " + folder.file("out.mxf") : "");
        const Outcome outcome = runExample(example, arguments, "LD_LIBRARY_PATH=" + folder.path() + " ");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, StartsWith(row.error + folder.file(row.module) + " cannot be opened: "));
        EXPECT_THAT(outcome.err, HasSubstr("No such file or directory"));
    }
}

TEST(Describe, RefusesAnXMLParserOfAnotherVersion)
{
    // The library, with an XML parser beside it that the test builds.
    const TempDirectory folder;
    copyLibraryWithout(folder, "libvantrel-xml.so.1");
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 12, .channels = 2});
    const std::string entry = R"(extern "C" void* vantrelXMLParsers() { return nullptr; })";
    const std::string version = VANTREL_VERSION;
    const struct {
        std::string source;
        std::string error;
    } modules[] = {
        {entry, "libvantrel-xml.so.1 is of no version, the library of version " + version + "."},
        {R"(extern "C" const char vantrelXMLModuleVersion[] = "0.9.0";)" + entry,
         "libvantrel-xml.so.1 is of version 0.9.0, the library of version " + version + "."},
        {R"(extern "C" const char vantrelXMLModuleVersion[] = ")" + version + R"(";)",
         "libvantrel-xml.so.1 lacks vantrelXMLParsers."},
    };
    for (const auto& module : modules) {
        SCOPED_TRACE(module.source);
        writeFile(folder.file("module.cpp"), module.source);
        const CommandResult built =
            runCommand(shellQuoted(VANTREL_CXX) + " -shared -fPIC -o " + folder.file("libvantrel-xml.so.1") + " " +
                       folder.file("module.cpp") + " 2>&1");
        ASSERT_EQ(built.exitCode, 0) << built.output;
        const Outcome outcome = runExample("describe", shellQuoted(clip), "LD_LIBRARY_PATH=" + folder.path() + " ");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "error: The XML parser cannot start: " + module.error + "\n");
    }
}

TEST(Convert, WritesAMasterClipIntoAFolderAndListsItsAAFFirst)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .channels = 2});
    const Outcome outcome = runExample("convert", "--to opatom " + shellQuoted(clip) + " " + folder.file("Take1"));

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> lines;
    std::istringstream listed(outcome.out);
    for (std::string line; std::getline(listed, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << outcome.out;
    EXPECT_EQ(lines[0], folder.file("Take1/Take1.aaf"));
    for (std::size_t line = 1; line < lines.size(); ++line) {
        EXPECT_THAT(lines[line], StartsWith(folder.file("Take1/")));
        EXPECT_EQ(mediaInfo(lines[line], "General;%Format_Profile%"), "OP-Atom");
    }
}

TEST(Convert, CutsWhereItIsTold)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 25});
    const Outcome outcome = runExample("convert", "--cut 1/5:2/5 " + shellQuoted(clip) + " " + folder.file("cut.mxf"));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> pictures = pictureChecksums(clip);
    EXPECT_EQ(pictureChecksums(folder.file("cut.mxf")), std::vector(pictures.begin() + 5, pictures.begin() + 15));

    const Outcome toTheEnd = runExample("convert", "--cut 3/5:end " + shellQuoted(clip) + " " + folder.file("end.mxf"));
    ASSERT_EQ(toTheEnd.status, 0) << toTheEnd.err;
    EXPECT_EQ(pictureChecksums(folder.file("end.mxf")), std::vector(pictures.begin() + 15, pictures.end()));
}

TEST(Examples, ShowTheirUsageWhenAskedForHelp)
{
    for (const std::string example : {"convert", "describe", "edit", "pull"})
        for (const std::string option : {"--help", "-h"}) {
            const Outcome outcome = runExample(example, option);
            EXPECT_EQ(outcome.status, 0) << example << " " << option << ": " << outcome.err;
            EXPECT_THAT(outcome.out, StartsWith("usage: " + example)) << example << " " << option;
            EXPECT_EQ(outcome.err, "") << example << " " << option;
        }
}

TEST(Convert, RewrapsAnOPAtomClipAsOP1a)
{
    const TempDirectory folder;
    const std::string atom = opAtomPictureClip({.coding = ClipCoding::DV25, .frames = 6});
    const Outcome description = runExample("describe", "--from opatom " + shellQuoted(atom));
    ASSERT_EQ(description.status, 0) << description.err;
    EXPECT_EQ(elementText(description.out, "ContainerKind"), "Zuvo OP Atom");
    EXPECT_EQ(elementText(description.out, "ImageWidth") + " " + elementText(description.out, "ImageHeight"),
              probe(atom, "stream=width,height", "-select_streams v"));
    EXPECT_EQ(elementText(description.out, "FrameCounter"), "900000");

    const Outcome outcome =
        runExample("convert", "--from opatom --cut 1/25:4/25 " + shellQuoted(atom) + " " + folder.file("out.mxf"));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    expectPlayableMxf(folder.file("out.mxf"));
    const std::vector<std::string> pictures = pictureChecksums(atom);
    EXPECT_EQ(pictureChecksums(folder.file("out.mxf")), std::vector(pictures.begin() + 1, pictures.begin() + 5));
}

TEST(Convert, RoundTripsThroughOPAtomWithAndWithoutItsAAF)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV50, .frames = 8, .soundTracks = 2});
    const Outcome written = runExample("convert", "--to opatom " + shellQuoted(clip) + " " + folder.file("Clip"));
    ASSERT_EQ(written.status, 0) << written.err;

    std::string atomFiles, aaf;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("Clip"))) {
        if (entry.path().extension() == ".mxf")
            atomFiles += " " + shellQuoted(entry.path().string());
        else if (entry.path().extension() == ".aaf")
            aaf = " " + shellQuoted(entry.path().string());
    }
    ASSERT_FALSE(aaf.empty());
    for (const std::string& meta : {aaf, std::string()}) {
        SCOPED_TRACE(meta.empty() ? "from the atom files" : "with the AAF");
        const std::string output = folder.file(meta.empty() ? "files.mxf" : "aaf.mxf");
        const Outcome read = runExample("convert", "--from opatom" + meta + atomFiles + " " + output);
        ASSERT_EQ(read.status, 0) << read.err;
        expectPlayableMxf(output);
        EXPECT_EQ(pictureChecksums(output), pictureChecksums(clip));
        EXPECT_EQ(soundChannels(output), soundChannels(clip));
        EXPECT_EQ(probe(output, "format_tags=timecode"), "10:00:00:00");
    }
}

TEST(Convert, CutsALongGOPClipFromOPAtomToOPAtomFromTheKeyFrameBeforeTheCut)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30});
    ASSERT_EQ(runExample("convert", "--to opatom " + shellQuoted(clip) + " " + folder.file("Whole")).status, 0);
    const auto filesOf = [&](const std::string& name) {
        std::string files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file(name))) {
            if (entry.path().extension() == ".mxf" || entry.path().extension() == ".aaf")
                files += " " + shellQuoted(entry.path().string());
        }
        return files;
    };
    const Outcome cut = runExample("convert", "--from opatom --cut 7/25:10/25 --to opatom" + filesOf("Whole") + " " +
                                                  folder.file("Cut"));
    ASSERT_EQ(cut.status, 0) << cut.err;

    const Outcome description = runExample("describe", "--from opatom" + filesOf("Cut"));
    ASSERT_EQ(description.status, 0) << description.err;
    EXPECT_EQ(elementText(description.out, "Duration"), "10");
    EXPECT_EQ(elementText(description.out, "FrameCounter"), "900007") << "advanced by the in point";

    std::string picture, sound;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("Cut"))) {
        const std::string path = entry.path().string();
        if (entry.path().extension() == ".mxf")
            (probe(path, "stream=codec_type", "-select_streams v").empty() ? sound : picture) = path;
    }
    ASSERT_FALSE(picture.empty());
    ASSERT_FALSE(sound.empty());
    expectDecodableMxf(picture);
    // The file holds the pre-charge from the key frame on, which ffmpeg shows too.
    const std::vector<std::string> whole = pictureChecksums(clip);
    const std::vector<std::string> decoded = pictureChecksums(picture);
    const std::vector<std::string> wanted(whole.begin() + 7, whole.begin() + 17);
    EXPECT_GT(decoded.size(), wanted.size());
    EXPECT_NE(std::search(decoded.begin(), decoded.end(), wanted.begin(), wanted.end()), decoded.end());

    constexpr int samplesPerFrame = 1920;
    const auto samples = [](const std::string& path, int firstFrame, int frames) {
        return outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -map 0:a:0 -f s16le - | tail -c +" +
                        std::to_string(firstFrame * samplesPerFrame * 2 + 1) + " | head -c " +
                        std::to_string(frames * samplesPerFrame * 2) + " | md5sum");
    };
    EXPECT_EQ(samples(sound, 0, 10), samples(clip, 7, 10));
}

TEST(Convert, ShowsAProgressBarOnATerminal)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 25});
    const std::string command = examples + "/convert " + shellQuoted(clip) + " " + folder.file("out.mxf");
    const std::string screen = outputOf("script -qec " + shellQuoted(command) + " /dev/null");
    EXPECT_THAT(screen, HasSubstr("] 25 of 25 frames"));
    EXPECT_THAT(screen, HasSubstr("\r\033[K")) << "the bar is cleared before the list of files";
}

// An ordinary OP1a file has neither the pictures nor the labels of an IMF package: convert makes a mezzanine that has
// them and then the package, and leaves nothing else behind.
TEST(Convert, PackagesAnOrdinaryOP1aFileAsIMF)
{
    const std::string clip = op1aClip({.coding = ClipCoding::VC3, .frames = 5, .soundTracks = 2});
    ASSERT_EQ(runExample("describe", shellQuoted(clip)).out.find("TransferCharacteristic"), std::string::npos);

    // A folder given with a closing separator, as a shell completes it, had its mezzanine made in it, which failed
    // where the folder was still to be made.
    const struct {
        const char* given;
        bool isThere;
    } cases[] = {{"package", true}, {"package/", false}};
    for (const auto& [given, isThere] : cases) {
        SCOPED_TRACE(given);
        const TempDirectory folder;
        if (isThere)
            std::filesystem::create_directory(folder.file("package"));
        const Outcome outcome = runExample("convert", "--to imf " + shellQuoted(clip) + " " + folder.file(given));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr("taken to be BT.709"));
        EXPECT_EQ(probe(folder.file("package/v000000.mxf"), "stream=codec_name,nb_read_frames", "-count_frames"),
                  "prores 5");
        for (const char* sound : {"package/a000001.mxf", "package/a000002.mxf"})
            EXPECT_EQ(probe(folder.file(sound), "stream=codec_name,sample_rate,duration"), "pcm_s24le 48000 0.200000");
        EXPECT_THAT(outcome.out, HasSubstr("package/ASSETMAP.xml"));
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"package"}) << "the mezzanine is removed";
    }
}

// The mezzanine is an OP1a file, which rounds its tracks of sound up with silent ones to the counts of broadcast files:
// one channel became two track files in the package, the second silent, six became eight, and pictures without
// sound got two. The package has a track file for each channel of the input, each holding that channel.
TEST(Convert, PackagesATrackFileForEachChannelOfTheInputAndNoSilentOnes)
{
    const struct {
        int tracks;
        int channels;
    } cases[] = {{1, 1}, {0, 1}, {1, 6}};
    for (const auto& [tracks, channels] : cases) {
        SCOPED_TRACE(std::to_string(tracks) + " tracks of " + std::to_string(channels) + " channels");
        const std::string clip =
            op1aClip({.coding = ClipCoding::VC3, .frames = 3, .soundTracks = tracks, .channels = channels, .bits = 24});
        const TempDirectory folder;
        const Outcome outcome = runExample("convert", "--to imf " + shellQuoted(clip) + " " + folder.file("package"));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const int expected = tracks * channels;
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("package")))
            files += entry.path().filename().string().starts_with("a");
        EXPECT_EQ(files, expected);
        for (int channel = 0; channel < std::min(files, expected); ++channel) {
            const std::string file = folder.file("package/a00000" + std::to_string(channel + 1) + ".mxf");
            EXPECT_EQ(outputOf("ffmpeg -v error -i " + shellQuoted(file) + " -f s24le - | md5sum"),
                      outputOf("ffmpeg -v error -i " + shellQuoted(clip) + " -af pan=mono\\|c0=c" +
                               std::to_string(channel) + " -f s24le - | md5sum"))
                << "channel " << channel;
        }
    }
}

// Files of other makers name their levels and siting otherwise than a package must, or not at all: bmx gives 4:2:2
// pictures the siting of Rec. 601, ffmpeg a vertical midpoint, and a file remuxed from raw essence no levels. The
// package refused each of them once the whole mezzanine had been coded.
TEST(Convert, PackagesPicturesThatNameNoLevelsOrCoSitingByAnotherName)
{
    const struct {
        const char* options;
        const char* said;
    } cases[] = {{"-color_range 0", "taken to be of video range"}, {"-chroma_sample_location left", ""}};
    for (const auto& [options, said] : cases) {
        SCOPED_TRACE(options);
        const std::string clip =
            op1aClip({.coding = ClipCoding::VC3, .frames = 3, .soundTracks = 1, .options = options});
        const TempDirectory folder;
        const Outcome outcome = runExample("convert", "--to imf " + shellQuoted(clip) + " " + folder.file("package"));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr(said));
        const Outcome track = runExample("describe", shellQuoted(folder.file("package/v000000.mxf")));
        ASSERT_EQ(track.status, 0) << track.err;
        for (const char* element :
             {"<qvei:MinRefLevel>16<", "<qvei:MaxRefLevel>235<", "<qvei:ColorRange>225<", "<qvei:ColorSiting>0<"})
            EXPECT_THAT(track.out, HasSubstr(element));
    }
}

TEST(Convert, PackagingTwiceIntoOneFolderAtOnceLeavesOnePackageWholeAndNoMezzanine)
{
    // Both made their mezzanine at one path: the one that was refused it removed it, and the other then failed too.
    const std::string clip = op1aClip({.coding = ClipCoding::VC3, .frames = 25, .soundTracks = 2});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const TempDirectory folder;
        const auto started = [&](const std::string& log) {
            return "(" + examples + "/convert --to imf " + shellQuoted(clip) + " " + folder.file("package") + " > " +
                   folder.file(log) + " 2>&1; echo \"exit $?\" >> " + folder.file(log) + ")";
        };
        runCommand(started("one") + " & " + started("two") + "; wait");
        const std::string one = readFile(folder.file("one"));
        const std::string two = readFile(folder.file("two"));
        EXPECT_EQ((one.find("exit 0") != std::string::npos) + (two.find("exit 0") != std::string::npos), 1)
            << one << two;
        EXPECT_THAT(one + two, HasSubstr("exit 1"));
        EXPECT_EQ(probe(folder.file("package/v000000.mxf"), "stream=codec_name,nb_read_frames", "-count_frames"),
                  "prores 25");
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"one", "package", "two"})) << "the mezzanines are removed";
    }
}

// No package is made of pictures of standard definition: the refusal comes before the mezzanine is coded, not after.
TEST(Convert, RefusesToPackagePicturesOfStandardDefinitionBeforeCodingThem)
{
    const TempDirectory folder;
    std::filesystem::create_directory(folder.file("package"));
    const Outcome outcome = runExample("convert", "--to imf " + shellQuoted(op1aClip({.coding = ClipCoding::DV25})) +
                                                      " " + folder.file("package"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, HasSubstr("error: the pictures have 576 lines"));
    EXPECT_THAT(outcome.err, Not(HasSubstr("taken to be BT.709")));
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("package")));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"package"});
}

TEST(Convert, RefusesBadUsageWithStatus2)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25});
    const std::string copy = folder.file("copy.mxf");
    std::filesystem::copy_file(clip, copy);
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"", "error: an input and an output are needed"},
        {"--bogus " + copy + " " + folder.file("a.mxf"), "error: unknown option --bogus"},
        {"--cut 2 " + copy + " " + folder.file("a.mxf"), "error: --cut takes START:LENGTH or START:end"},
        {"--to mov " + copy + " " + folder.file("a.mxf"), "error: unknown kind 'mov'"},
        {copy + " " + copy, "error: the output is one of the inputs"},
        {copy + " " + folder.path() + "/./copy.mxf", "error: the output is one of the inputs"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome outcome = runExample("convert", arguments);
        EXPECT_EQ(outcome.status, 2) << arguments;
        EXPECT_THAT(outcome.err, StartsWith(message + "\n\nusage: convert")) << arguments;
    }
    EXPECT_EQ(readFile(copy), readFile(clip));
}

TEST(Convert, FailsWithOneMessageAndStatus1)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25});
    writeFile(folder.file("noise.mxf"), std::string(100'000, '\x5a'));
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {folder.file("missing.mxf") + " " + folder.file("a.mxf"), "No such file or directory"},
        {folder.file("noise.mxf") + " " + folder.file("a.mxf"), "This is not an MXF file"},
        {"--video Nonsense " + clip + " " + folder.file("a.mxf"), "\"Nonsense\""},
        {clip + " " + folder.path() + "/no/such/folder/a.mxf", "no/such/folder/a.mxf"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome outcome = runExample("convert", arguments);
        EXPECT_EQ(outcome.status, 1) << arguments;
        EXPECT_THAT(outcome.err, MatchesRegex("error: [^\n]*\n")) << arguments;
        EXPECT_THAT(outcome.err, HasSubstr(message)) << arguments;
        EXPECT_EQ(outcome.out, "") << arguments;
    }
}

TEST(Examples, AtTheirLimitOfThreadsSayThatAThreadWasRefusedAndLeaveNothing)
{
    // The hosts' own threads and the library's come in turn: convert's thread that waits for Ctrl-C, the library's
    // first, and pull's readers, which it starts from a listener that the library calls. Without "--verbose" the
    // hosts load no logging library; with it, log4cplus's pool takes the first four, and log4cplus ended the process
    // where the system refused one.
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 10, .channels = 2});
    const struct {
        const char* example;
        const char* arguments;
        unsigned allowed;
    } cases[] = {
        {"convert", "--to wave", 0},
        {"convert", "--to wave", 1},
        {"convert", "--verbose --to wave", 0},
        {"convert", "--verbose --to wave", 3},
        {"pull", "", 1},
        {"pull", "", 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.example << " with " << row.allowed << " threads");
        const TempDirectory folder;
        const std::string output = folder.file(std::string(row.example) == "pull" ? "pictures.raw" : "w%d.wav");
        const Outcome outcome =
            runExample(row.example, std::string(row.arguments) + " " + shellQuoted(clip) + " " + output,
                       threadsAllowed(row.allowed));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_THAT(outcome.err, testing::ContainsRegex("^error: The system refused a thread [^\n]*\\(Resource "
                                                        "temporarily unavailable\\)[^\n]*: the process is at its "
                                                        "limit of threads, or of memory for their stacks\\.\n$"));
        if (std::string(row.example) == "convert") {
            EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
        }
    }
}

TEST(Convert, AtItsLimitOfFileSizeFailsTheJobSayingSoAndLeavesNothing)
{
    // A write past the process's limit of file size (ulimit -f) raises SIGXFSZ, whose default action ended convert
    // there: no message, and the OP1a file left open or the atoms of the clip left in its folder of unfinished files.
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 25, .channels = 2});
    const struct {
        const char* to;
        const char* output;
    } cases[] = {{"op1a", "out.mxf"}, {"opatom", "clip"}};
    for (const auto& [to, output] : cases) {
        SCOPED_TRACE(to);
        const TempDirectory folder;
        const Outcome outcome =
            runExample("convert", std::string("--to ") + to + " " + shellQuoted(clip) + " " + folder.file(output),
                       "prlimit --fsize=1000000 ");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_THAT(outcome.err, testing::ContainsRegex("^error: [^\n]*(would pass the largest file allowed|File too "
                                                        "large)[^\n]*\n$"));
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

TEST(Convert, CannotConvertFromWave)
{
    const TempDirectory folder;
    outputOf("ffmpeg -v error -f lavfi -i sine=d=0.1 " + folder.file("tone.wav"));
    const Outcome outcome =
        runExample("convert", "--from wave " + folder.file("tone.wav") + " " + folder.file("a.mxf"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "error: No chain manager reads the input '" + folder.file("tone.wav") +
                               "' of the kind WAVE_MEDIA_ASSET: a Wave input is only described, by a "
                               "MetadataExtractor.\n");

    const Outcome description = runExample("describe", "--from wave " + folder.file("tone.wav"));
    EXPECT_EQ(description.status, 0) << description.err;
    EXPECT_EQ(elementText(description.out, "ContainerKind"), "Wave audio");
}

TEST(Convert, WritesAndReadsAMasterClipInAFolderWhoseNameIsNotASCIIInAnyLocale)
{
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 6, .soundTracks = 2});
    for (const std::string locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const TempDirectory folder;
        const std::string clipFolder = folder.file("clip \u00e9#1");
        const std::string environment = "LANG=" + locale + " LC_ALL=" + locale + " ";
        const Outcome written =
            runExample("convert", "--to opatom " + shellQuoted(clip) + " " + shellQuoted(clipFolder), environment);
        ASSERT_EQ(written.status, 0) << written.err;
        const std::string aaf = clipFolder + "/clip \u00e9#1.aaf";
        EXPECT_EQ(written.out.substr(0, written.out.find('\n')), aaf);
        EXPECT_TRUE(std::filesystem::is_regular_file(clipFolder + "/clip \u00e9#1.jpg"));

        std::string atomFiles;
        for (const auto& entry : std::filesystem::directory_iterator(clipFolder)) {
            if (entry.path().extension() == ".mxf")
                atomFiles += " " + shellQuoted(entry.path().string());
        }
        const Outcome read = runExample(
            "convert", "--from opatom " + shellQuoted(aaf) + atomFiles + " " + shellQuoted(clipFolder + "/back.mxf"),
            environment);
        ASSERT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(pictureChecksums(clipFolder + "/back.mxf"), pictureChecksums(clip));
        EXPECT_EQ(soundChannels(clipFolder + "/back.mxf"), soundChannels(clip));
    }
}

TEST(Convert, WritesIMFPackagesThatDescribeAndConvertReadBack)
{
    const TempDirectory folder;
    writeFile(folder.file("settings.xml"), settingsDocument("<FeatureToggles><FeatureToggle><Name>ENABLE_IMF</Name>"
                                                            "<IsActive>1</IsActive></FeatureToggle></FeatureToggles>"));
    const std::string settings = "--settings " + folder.file("settings.xml") + " ";
    const std::string clip = op1aClip({.coding = ClipCoding::ProRes,
                                       .frames = 6,
                                       .soundTracks = 0,
                                       .options = "-s 1920x1080 -aspect 16:9 -profile:v 3 -color_primaries bt709 "
                                                  "-color_trc bt709 -colorspace bt709 -color_range tv"});
    // A name that is not ASCII, in a locale that knows only ASCII.
    const std::string packageName = "paquet-\u00e9#2";
    std::filesystem::create_directory(folder.file(packageName));
    const Outcome written =
        runExample("convert", settings + "--to imf " + shellQuoted(clip) + " " + folder.file(packageName), "LC_ALL=C ");
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string cpl = written.out.substr(0, written.out.find('\n'));
    EXPECT_THAT(cpl, StartsWith(folder.file(packageName + "/CPL_")));
    EXPECT_EQ(written.out, cpl + "\n" + folder.file(packageName + "/ASSETMAP.xml") + "\n");

    const std::string package = cpl + " " + folder.file(packageName + "/ASSETMAP.xml");
    const Outcome description = runExample("describe", settings + "--from imf " + package);
    ASSERT_EQ(description.status, 0) << description.err;
    EXPECT_EQ(elementText(description.out, "ContainerKind"), "IMF");
    EXPECT_EQ(elementText(description.out, "Duration"), "6");
    EXPECT_EQ(elementText(description.out, "FrameCounter"), "900000");

    const Outcome played = runExample("convert", settings + "--from imf " + package + " " + folder.file("out.mxf"));
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(pictureChecksums(folder.file("out.mxf")), pictureChecksums(clip));
    const Outcome refused = runExample("describe", "--from imf " + package);
    EXPECT_THAT(refused.err, HasSubstr("Please check the ENABLE_IMF toggle"));
}

TEST(Convert, PackagesAPackageAgainAndAFilePlayedFromOneKeepingTheirSoundAndItsLabels)
{
    // The mezzanine of a package gets labels for its sound channels made up, which may not stand beside labels that
    // the sound carries already: a package, and a file played from one, failed with "Multichannel audio information
    // not allowed ...". Their own labels are kept.
    const TempDirectory folder;
    writeFile(folder.file("settings.xml"), settingsDocument("<FeatureToggles><FeatureToggle><Name>ENABLE_IMF</Name>"
                                                            "<IsActive>1</IsActive></FeatureToggle></FeatureToggles>"));
    const std::string settings = "--settings " + folder.file("settings.xml") + " ";
    const std::string clip = op1aClip({.coding = ClipCoding::ProRes,
                                       .frames = 6,
                                       .soundTracks = 2,
                                       .bits = 24,
                                       .options = "-s 1920x1080 -aspect 16:9 -profile:v 3 -color_primaries bt709 "
                                                  "-color_trc bt709 -colorspace bt709 -color_range tv"});
    const auto package = [&](const std::string& input, const std::string& name) {
        const Outcome written = runExample("convert", settings + input + " " + folder.file(name));
        EXPECT_EQ(written.status, 0) << written.err;
        return written.out.substr(0, written.out.find('\n')) + " " + folder.file(name + "/ASSETMAP.xml");
    };
    const auto labels = [](const std::string& package) {
        return outputOf("grep -o 'MCATagSymbol>[^<]*' " + package.substr(0, package.find(' ')) + " | sort");
    };
    const std::string first = package("--to imf " + shellQuoted(clip), "first");
    const Outcome played = runExample("convert", settings + "--from imf " + first + " " + folder.file("played.mxf"));
    ASSERT_EQ(played.status, 0) << played.err;

    for (const std::string& input : {"--from imf " + first, folder.file("played.mxf")}) {
        SCOPED_TRACE(input);
        const std::string again = package("--to imf " + input, "again");
        EXPECT_THAT(labels(again), HasSubstr("chLt"));
        EXPECT_EQ(labels(again), labels(first));
        for (const char* track : {"a000001.mxf", "a000002.mxf"}) {
            EXPECT_TRUE(streamBytes(folder.file(std::string("again/") + track), 0) ==
                        streamBytes(folder.file(std::string("first/") + track), 0))
                << track << ": the samples differ";
        }
        std::filesystem::remove_all(folder.file("again"));
    }
}

/// The bytes of the clip up to a few bytes into the essence element that follows its picture of the number: a file
/// whose writer has written the pictures of an edit unit and not yet its sound. The pictures are the largest elements
/// of their units.
std::string stoppedInsideAnEditUnit(const std::string& clip, int picture)
{
    const std::string bytes = readFile(clip);
    // The essence elements' keys, whose lengths take the long form.
    const std::string elementKey("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01", 12);
    std::size_t end = 0;
    for (int pictures = 0; pictures < picture;) {
        const std::size_t key = bytes.find(elementKey, end);
        if (key == std::string::npos)
            throw std::runtime_error(clip + " has too few pictures");
        const std::size_t width = static_cast<std::uint8_t>(bytes[key + 16]) & 0x7f;
        std::uint64_t length = 0;
        for (std::size_t at = 0; at < width; ++at)
            length = length << 8 | static_cast<std::uint8_t>(bytes[key + 17 + at]);
        end = key + 17 + width + length;
        pictures += length > 100'000;
    }
    return bytes.substr(0, end + 8);
}

/// Runs convert with the arguments, and Ctrl-C once its log holds `begun` (by default, once the chain has been built),
/// and once more as soon as convert says that it is cancelling if `twice`. Gives the exit status, and what was written
/// to the standard output and the standard error.
/// `meanwhile` is done once the job runs, before the Ctrl-C; it is given convert's process ID.
Outcome cancelledConvert(const TempDirectory& folder, const std::vector<std::string>& arguments, bool twice = false,
                         const std::function<void(pid_t)>& meanwhile = {}, const std::string& begun = "Topology: ")
{
    const std::string log = folder.file("log");
    writeFile(log, "");
    std::vector<std::string> all{examples + "/convert", "--verbose"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const pid_t child = fork();
    if (child == 0) {
        std::freopen(log.c_str(), "w", stderr);
        std::freopen(folder.file("list").c_str(), "w", stdout);
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv.front(), argv.data());
        std::_Exit(127);
    }
    int status = 0;
    while (readFile(log).find(begun) == std::string::npos) {
        if (waitpid(child, &status, WNOHANG) != 0) {
            ADD_FAILURE() << "convert ended early";
            return {-1, "", readFile(log)};
        }
        std::this_thread::yield();
    }
    if (meanwhile)
        meanwhile(child);
    kill(child, SIGINT);
    while (twice && readFile(log).find("cancelling: ") == std::string::npos) {
        if (waitpid(child, &status, WNOHANG) != 0) {
            ADD_FAILURE() << "convert ended before it said that it was cancelling";
            return {WEXITSTATUS(status), readFile(folder.file("list")), readFile(log)};
        }
        std::this_thread::yield();
    }
    if (twice)
        kill(child, SIGINT);
    waitpid(child, &status, 0);
    return {WEXITSTATUS(status), readFile(folder.file("list")), readFile(log)};
}

TEST(Convert, CancelsOnControlC)
{
    // A file without its end is taken to be growing: the chain writes what there is and waits for more. Pictures
    // alone, as the cut of a file with sound may fall inside an edit unit of which the pictures have been read, and a
    // cancel then waits for the rest of it for as long as --wait, however soon it comes.
    const TempDirectory folder;
    const std::string clip = readFile(op1aClip({.coding = ClipCoding::DV25, .frames = 50, .soundTracks = 0}));
    writeFile(folder.file("growing.mxf"), clip.substr(0, clip.size() / 2));
    const Outcome cancelled =
        cancelledConvert(folder, {"--wait", "60000", folder.file("growing.mxf"), folder.file("out.mxf")});
    EXPECT_EQ(cancelled.status, 3);
    EXPECT_THAT(cancelled.err, HasSubstr("cancelling: the output keeps what has been converted"));
    EXPECT_EQ(cancelled.out, folder.file("out.mxf") + "\n");
    expectPlayableMxf(folder.file("out.mxf"));
}

TEST(Convert, ACtrlCAsTheLibrariesStartCancelsTheJob)
{
    // Before convert's first line, the signal's default action would end it, or, where the shell that starts it
    // ignores the signal, as one without job control does for a job run in the background, the signal would be
    // discarded and the job run to its end as if nothing had been asked. Either way the cancel must come: as soon as
    // the job can take it, or, where the job had ended by then, saying so.
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 50, .channels = 2});
    for (const std::string shell : {"", "trap '' INT; "}) {
        SCOPED_TRACE(shell.empty() ? "the signal's default action" : "the signal ignored");
        const TempDirectory folder;
        const Outcome outcome = runExample("convert", shellQuoted(clip) + " " + folder.file("out.mxf"),
                                           shell + "ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 LD_PRELOAD=" +
                                               VANTREL_INTERRUPT_AT_LOAD + " ");
        EXPECT_THAT(outcome.err, HasSubstr("cancelling: the output keeps what has been converted"));
        if (outcome.status == 0)
            EXPECT_THAT(outcome.err, HasSubstr("the cancel came as the conversion ended, which is whole"));
        else
            EXPECT_EQ(outcome.status, 3) << outcome.err;
        expectPlayableMxf(folder.file("out.mxf"));
    }
}

TEST(Convert, CancelledWhileMakingTheMezzanineOfAPackageSaysThatNoPackageIsMade)
{
    // The pictures are coded as ProRes for the mezzanine, which takes its time.
    const TempDirectory folder;
    std::filesystem::create_directory(folder.file("package"));
    const Outcome cancelled = cancelledConvert(
        folder, {"--to", "imf", op1aClip({.coding = ClipCoding::VC3, .frames = 100}), folder.file("package")});
    EXPECT_EQ(cancelled.status, 3);
    EXPECT_THAT(cancelled.err, HasSubstr("cancelling: no package is made"));
    EXPECT_THAT(cancelled.err, Not(HasSubstr("keeps what has been converted")));
    EXPECT_EQ(cancelled.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("package")));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"list", "log", "package"})) << "the mezzanine is removed";
}

TEST(Convert, QuittingAtOnceWhileMakingTheMezzanineOfAPackageStillRemovesIt)
{
    // The set-up codes the first pictures, and the coders take in more than the input holds before they give one: the
    // input stops inside its 25th edit unit, so that the set-up, and a cancel that comes during it, wait for the rest
    // for as long as --wait, and only quitting ends the step. With a whole input, the cancel could end the step
    // before the second Ctrl-C came.
    const TempDirectory folder;
    std::filesystem::create_directory(folder.file("package"));
    writeFile(folder.file("growing.mxf"),
              stoppedInsideAnEditUnit(op1aClip({.coding = ClipCoding::VC3, .frames = 100}), 25));
    const Outcome quit =
        cancelledConvert(folder, {"--to", "imf", "--wait", "60000", folder.file("growing.mxf"), folder.file("package")},
                         /*twice=*/true, {}, "Inserting transcode chain");
    EXPECT_EQ(quit.status, 4);
    EXPECT_THAT(quit.err, HasSubstr("quit at once: no package is made, and the mezzanine is removed"));
    EXPECT_EQ(quit.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("package")));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"growing.mxf", "list", "log", "package"})) << "the mezzanine is removed";
}

TEST(Convert, QuittingAtOnceTellsItselfApartFromACancelAndNamesTheUnfinishedOutput)
{
    // The input stops inside an edit unit, after its pictures: the cancel waits for the rest of the unit for as long as
    // --wait, and only quitting ends convert. It exited as a clean cancel does, with 3, and named no output.
    const TempDirectory folder;
    writeFile(folder.file("growing.mxf"),
              stoppedInsideAnEditUnit(op1aClip({.coding = ClipCoding::DV25, .frames = 50, .channels = 2}), 25));
    const std::string output = folder.file("out.mxf");

    const Outcome quit =
        cancelledConvert(folder, {"--wait", "60000", folder.file("growing.mxf"), output}, /*twice=*/true);
    EXPECT_EQ(quit.status, 4) << quit.err;
    EXPECT_THAT(quit.err, HasSubstr("quit at once: the output is left unfinished: " + output + "\n"));
    EXPECT_EQ(quit.out, "") << "an unfinished file is listed as one written";
    EXPECT_TRUE(std::filesystem::exists(output));
}

// The library removes only the files that its jobs made, told apart by device, inode and time of making, and convert
// its mezzanine likewise: a file that another program put at the mezzanine's path was removed with it.
TEST(Convert, LeavesAFileThatAnotherProgramPutInPlaceOfTheMezzanine)
{
    const TempDirectory folder;
    std::filesystem::create_directory(folder.file("package"));
    std::string mezzanine;
    const Outcome cancelled = cancelledConvert(
        folder, {"--to", "imf", op1aClip({.coding = ClipCoding::VC3, .frames = 100}), folder.file("package")},
        /*twice=*/false, [&](pid_t convert) {
            mezzanine = folder.file(".package." + std::to_string(convert) + ".mezzanine.mxf");
            writeFile(folder.file("other"), "another program's");
            std::filesystem::rename(folder.file("other"), mezzanine);
        });
    EXPECT_NE(cancelled.status, 0);
    ASSERT_TRUE(std::filesystem::exists(mezzanine)) << cancelled.err;
    EXPECT_EQ(readFile(mezzanine), "another program's");
}

TEST(Edit, OverwritesAStretchOfTheTargetInPlace)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::DV25, .frames = 20});
    const std::string target = folder.file("target.mxf");
    std::filesystem::copy_file(original, target);
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 5, .timecode = "01:00:00:00"});

    const Outcome outcome = runExample("edit", "--at 2/5 " + shellQuoted(source) + " " + target);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> before = pictureChecksums(original);
    const std::vector<std::string> after = pictureChecksums(target);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t frame = 0; frame < after.size(); ++frame)
        EXPECT_EQ(after[frame] != before[frame], frame >= 10 && frame < 15) << frame;
    expectPlayableMxf(target);

    const Outcome refused = runExample("edit", "--at 1/50 " + shellQuoted(source) + " " + target);
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("is not aligned to the master edit rate"));
}

TEST(Edit, RefusesAStartThatItCannotReadWholeAndLeavesTheTargetAsItWas)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::DV25, .frames = 20});
    const std::string target = folder.file("target.mxf");
    std::filesystem::copy_file(original, target);
    const std::string source = op1aClip({.coding = ClipCoding::DV25, .frames = 5, .timecode = "01:00:00:00"});

    // Read as far as it goes, "0.4" was an edit at 0 s, and "2s" one at 2 s: both reported success.
    for (const std::string start : {"0.4", "2s", "2/", "/5", "-1"}) {
        const Outcome outcome = runExample("edit", "--at " + start + " " + shellQuoted(source) + " " + target);
        EXPECT_EQ(outcome.status, 2) << start;
        EXPECT_THAT(outcome.err, StartsWith("error: '")) << start;
        EXPECT_THAT(outcome.err, HasSubstr("usage: edit")) << start;
    }
    EXPECT_TRUE(readFile(target) == readFile(original)) << "the target changed";
}

} // namespace

namespace {

TEST(Pull, WritesTheDecodedPicturesOrThoseAsStored)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 12, .channels = 2});

    const Outcome stored = runExample("pull", "--video '' " + shellQuoted(clip) + " " + folder.file("stored.dv"));
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.out, "12 pictures\n");
    EXPECT_EQ(readFile(folder.file("stored.dv")), streamBytes(clip, 0));

    const Outcome decoded = runExample("pull", shellQuoted(clip) + " " + folder.file("decoded.yuv"));
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, "12 pictures\n");
    EXPECT_EQ(std::filesystem::file_size(folder.file("decoded.yuv")), 12u * 720 * 576 * 2) << "UYVY 4:2:2";
}

/// Debian's libavcodec and libavutil map some ninety libraries more, which costs a job tens of milliseconds of CPU:
/// a job that codes nothing leaves them out, and the picture libraries too, and one that decodes opens them when it
/// starts to.
TEST(Examples, OpenTheCodecLibrariesOnlyForAJobThatCodes)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 12, .soundTracks = 2, .bits = 24});
    // The dynamic loader names each library as it maps it.
    const std::string mapped = "LD_DEBUG=files ";

    const Outcome rewrap = runExample("convert", shellQuoted(clip) + " " + folder.file("rewrap.mxf"), mapped);
    ASSERT_EQ(rewrap.status, 0) << rewrap.err;
    EXPECT_THAT(rewrap.err, HasSubstr("file=libvantrel.so")) << "the loader's report";
    for (const char* library :
         {"file=libavcodec.so", "file=libavutil.so", "file=libopenjp2.so", "file=libturbojpeg.so", "file=libzimg.so"})
        EXPECT_THAT(rewrap.err, Not(HasSubstr(library)));

    const Outcome decode = runExample("pull", shellQuoted(clip) + " " + folder.file("decoded.yuv"), mapped);
    ASSERT_EQ(decode.status, 0) << decode.err;
    EXPECT_THAT(decode.err, HasSubstr("file=libavcodec.so"));
    EXPECT_EQ(decode.out, "12 pictures\n");
}

/// Xalan, libgsf, libcurl and libcrypto, with the libraries behind them, cost every process some milliseconds of
/// loading, so the library opens each when a job first needs it: a rewrap needs none, a description applies a
/// stylesheet, an OP-Atom clip gets its AAF, a compound file, and a clip read over FTP needs libcurl. The hosts load
/// log4cplus, which starts four threads as it is loaded, only for "--verbose" (the cancel of convert logs so).
TEST(Examples, OpenTheXMLStylesheetCompoundFileNetworkAndLogLibrariesOnlyForTheJobsThatUseThem)
{
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 5, .channels = 2});
    const FtpServer server;
    writeFile(server.file("clip.mxf"), readFile(clip));
    const std::wstring url = server.url(L"clip.mxf");
    const struct {
        const char* example;
        std::string arguments;
        bool readsOrWritesXML;
        bool appliesAStylesheet;
        bool writesACompoundFile;
        bool talksToAServer;
    } jobs[] = {
        {"convert", shellQuoted(clip) + " " + folder.file("rewrap.mxf"), false, false, false, false},
        {"describe", shellQuoted(clip), true, true, false, false},
        {"convert", "--to opatom " + shellQuoted(clip) + " " + folder.file("Take1"), false, false, true, false},
        {"describe", shellQuoted(std::string(url.begin(), url.end())), true, true, false, true},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(std::string(job.example) + " " + job.arguments);
        // The dynamic loader names each library as it maps it.
        const Outcome outcome = runExample(job.example, job.arguments, "LD_DEBUG=files ");
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_THAT(outcome.err, HasSubstr("file=libvantrel.so")) << "the loader's report";
        for (const char* library : {"libvantrel-xml.so", "file=libxerces-c"})
            EXPECT_EQ(outcome.err.find(library) != std::string::npos, job.readsOrWritesXML) << library;
        for (const char* library : {"libvantrel-xslt.so", "file=libxalan-c.so"})
            EXPECT_EQ(outcome.err.find(library) != std::string::npos, job.appliesAStylesheet) << library;
        for (const char* library : {"file=libgsf-1.so", "file=libgio-2.0.so"})
            EXPECT_EQ(outcome.err.find(library) != std::string::npos, job.writesACompoundFile) << library;
        for (const char* library : {"file=libcurl.so", "file=libssl.so"})
            EXPECT_EQ(outcome.err.find(library) != std::string::npos, job.talksToAServer) << library;
        // The library looks whether the host has loaded log4cplus, which the loader reports too, but starts none of it.
        EXPECT_THAT(outcome.err, Not(testing::ContainsRegex("calling init: [^\n]*liblog4cplus"))) << "log4cplus";
        EXPECT_THAT(outcome.err, Not(HasSubstr("libvantrel-log.so"))) << "the library's logging module";
        // Only the hashes of an IMF package need libcrypto, though the XML parser's and the network's libraries
        // may bring it along.
        if (!job.readsOrWritesXML && !job.talksToAServer) {
            EXPECT_EQ(outcome.err.find("file=libcrypto.so"), std::string::npos) << "libcrypto";
        }
        if (job.appliesAStylesheet) {
            EXPECT_THAT(outcome.out, HasSubstr("<qvei:ContainerKind>MXF OP 1a</qvei:ContainerKind>"));
        }
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("Take1/Take1.aaf")));
}

} // namespace

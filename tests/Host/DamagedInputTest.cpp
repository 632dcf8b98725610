#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

#include <Vantrel/Features.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

// Inputs that were cut short, that are still being copied into place, or whose body is damaged. A job over one either
// delivers all of it, or says what it lost: it never ends in a plain success with less.

namespace {

using namespace TestSupport;
using namespace Vantrel;
using testing::HasSubstr;

constexpr int clipFrames = 50;

/// The same clip as ffmpeg wrote it and as the library rewraps it.
std::string rewrapped(const std::string& source, const TempDirectory& folder);

std::string rewrapped(const std::string& source, const TempDirectory& folder)
{
    HostJob job(source, folder.file("ours.mxf"));
    job.complete();
    return folder.file("ours.mxf");
}

/// The message of the job's failure, or an empty text if it completed.
std::wstring lossReported(HostJob& job)
{
    try {
        return job.run() == HostJob::Result::CONVERSION_COMPLETED ? L"" : L"aborted";
    } catch (const Exceptions::NotEnoughData& failure) {
        return failure.message();
    } catch (const Exceptions::BaseException& failure) {
        return L"another failure: " + std::wstring(failure.message());
    }
}

/// From "track 2 has 11 of the 50 edit units".
int unitsRead(const std::wstring& message)
{
    std::wsmatch found;
    return std::regex_search(message, found, std::wregex(L"track \\d+ has (\\d+) of the")) ? std::stoi(found[1]) : -1;
}

std::vector<std::string> filesIn(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension)
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class DamagedInput : public LibraryTest {
protected:
    const TempDirectory folder;
    const std::string ffmpegs = op1aClip({.coding = ClipCoding::DV25, .frames = clipFrames, .channels = 2});
    const std::string ours = rewrapped(ffmpegs, folder);

    /// Rewraps `ours` into the atoms of a master clip in `clip`, and gives the atom files.
    std::vector<std::string> atomsOfOurs(const std::string& clip) const
    {
        HostJob atoms(ours, clip);
        atoms.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        atoms.target().metaFilePath(wide(clip).c_str());
        atoms.complete();
        return filesIn(clip, ".mxf");
    }

    /// The atom among `atomFiles` of the track named `track` ("V01", "A01"), or none.
    static std::string atomOf(const std::vector<std::string>& atomFiles, const char* track)
    {
        const auto found = std::find_if(atomFiles.begin(), atomFiles.end(),
                                        [&](const std::string& file) { return file.find(track) != file.npos; });
        return found == atomFiles.end() ? std::string() : *found;
    }

    /// Makes `job` read the master clip of `atomFiles` in `clip`, through its AAF or from the atoms alone.
    static void readClip(HostJob& job, const std::string& clip, const std::vector<std::string>& atomFiles, bool withAAF)
    {
        FileBasedAsset& clipInput = job.job.setupFileBasedInput();
        clipInput.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        if (withAAF)
            clipInput.metaFilePath(wide(clip + "/Clip01.aaf").c_str());
        for (const std::string& file : atomFiles)
            clipInput.pushBackMediaFilePath(wide(file).c_str());
        job.hangInterval = 1000;
    }
};

TEST_F(DamagedInput, AFileCutShortFailsAfterOneWaitNamingWhatItHolds)
{
    for (const std::string& whole : {ffmpegs, ours}) {
        const std::string bytes = readFile(whole);
        const std::string cut = folder.file("cut.mxf");
        writeFile(cut, bytes.substr(0, bytes.size() * 3 / 5));

        HostJob job(cut, folder.file("back.mxf"));
        job.hangInterval = 1000;
        const std::wstring message = lossReported(job);
        EXPECT_THAT(message, HasSubstr(L"'" + wide(cut) + L"' ends early: track "));
        EXPECT_THAT(message, HasSubstr(L" of the 50 edit units (2 s) that the metadata promises."));
        EXPECT_THAT(message, HasSubstr(L"The data ends at offset " + std::to_wstring(bytes.size() * 3 / 5)));
        // The warning says the same, each sentence with one full stop, and names no class of the reader's.
        ASSERT_FALSE(job.warnings.empty());
        EXPECT_THAT(job.warnings.back(), testing::StartsWith(L"Unspecified warning. Detailed info: " + message));
        EXPECT_THAT(job.warnings.back(), testing::Not(HasSubstr(L"..")));
        EXPECT_THAT(job.warnings.back(), testing::Not(HasSubstr(L"Exception")));

        // What could be read is written, and the file says how much that is.
        const int read = unitsRead(message);
        EXPECT_GT(read, clipFrames / 3) << whole;
        std::vector<std::string> expected = pictureChecksums(whole);
        expected.resize(read);
        EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), expected) << whole;
    }
}

TEST_F(DamagedInput, AFileOfOursCutInsideItsFooterIsReadWholeByItsHeadersMetadata)
{
    // The footer repeats the header metadata, and the cut leaves it incomplete; all of the essence is there.
    const std::string bytes = readFile(ours);
    const std::string cut = folder.file("cut.mxf");
    writeFile(cut, bytes.substr(0, bytes.size() - 3000));
    HostJob job(cut, folder.file("back.mxf"));
    job.hangInterval = 1000;
    EXPECT_EQ(lossReported(job), L"");
    EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), pictureChecksums(ours));
}

TEST_F(DamagedInput, AFileOfOursCutAfterItsLastContentPackageLosesNothingAndOneCutInsideItFails)
{
    const std::string bytes = readFile(ours);
    const std::string footerKey("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x04", 14);
    const std::string soundKey("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01\x16", 13);
    const std::size_t footer = bytes.rfind(footerKey);
    const std::size_t lastSound = bytes.rfind(soundKey, footer);
    ASSERT_NE(footer, bytes.npos);
    ASSERT_NE(lastSound, bytes.npos);
    const std::string cut = folder.file("cut.mxf");

    // Inside the footer's partition pack, of which the value cannot be read: all of the essence is there.
    for (const std::size_t into : {50, 100, 150}) {
        SCOPED_TRACE(into);
        writeFile(cut, bytes.substr(0, footer + into));
        HostJob job(cut, folder.file("back.mxf"));
        job.hangInterval = 1000;
        EXPECT_EQ(lossReported(job), L"");
        EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), pictureChecksums(ours));
        ASSERT_FALSE(job.warnings.empty());
        EXPECT_THAT(job.warnings.back(), HasSubstr(L"Detailed info: '" + wide(cut) +
                                                   L"' holds all of its essence: track 2 has 50 "
                                                   L"of the 50 edit units (2 s) that the metadata promises, and the "
                                                   L"data after it cannot be read."));
    }

    // Inside the sound of the last edit unit, after its picture.
    writeFile(cut, bytes.substr(0, lastSound + 100));
    HostJob job(cut, folder.file("back.mxf"));
    job.hangInterval = 1000;
    const std::wstring message = lossReported(job);
    EXPECT_THAT(message, HasSubstr(L" of the 50 edit units (2 s) that the metadata promises."));
    EXPECT_THAT(message, testing::Not(HasSubstr(L"track 2 ")));
    EXPECT_EQ(unitsRead(message), 49);
}

TEST_F(DamagedInput, AFileCutBeforeItsFirstEditUnitIsWholeIsRefusedNamingTheFileAndWhereItsDataEnds)
{
    // Nothing can be written of it: the job is refused as the reader is sought to the first edit unit, as a file whose
    // essence cannot be found is, and not after a wait for essence that it lacks.
    const std::string bytes = readFile(ffmpegs);
    const std::string firstPicture = streamPackets(ffmpegs, 0).front();
    const std::size_t firstElement = bytes.find("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01");
    const std::string cut = folder.file("cut.mxf");
    for (const std::size_t end : {firstElement, bytes.find(firstPicture) + firstPicture.size() / 2}) {
        SCOPED_TRACE(end);
        writeFile(cut, bytes.substr(0, end));
        HostJob job(cut, folder.file("back.mxf"));
        job.hangInterval = 1000;
        EXPECT_THROW_MESSAGE(job.run(), Exceptions::InvalidFormat,
                             L"Could not seek essence reader to the specified in point position: 0/1s. '" + wide(cut) +
                                 L"': The data ends at offset " + std::to_wstring(end) + L", ");
        EXPECT_FALSE(std::filesystem::exists(folder.file("back.mxf")));
    }
}

TEST_F(DamagedInput, ACutWhoseInPointAGrowingFileNeverReachesIsRefusedSayingHowFarItGrew)
{
    // Cut where an edit unit ends, a file without its footer is one still being written that stops growing at 20
    // edit units: the cut's in point, at 40, never comes, and the user must learn how far the file had got.
    const std::string bytes = readFile(ffmpegs);
    const std::string pictureKey = "\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01";
    const std::size_t unit20 = bytes.rfind(pictureKey, bytes.find(streamPackets(ffmpegs, 0)[20]));
    const std::string cut = folder.file("growing.mxf");
    writeFile(cut, bytes.substr(0, unit20));
    const std::size_t held = streamPackets(cut, 0).size();
    ASSERT_EQ(held, 20u);

    HostJob job(cut, folder.file("back.mxf"));
    job.hangInterval = 300;
    job.cut({8, 5}, {1, 5});
    EXPECT_THROW_WHOLE_MESSAGE(job.run(), Exceptions::InvalidFormat,
                               L"Could not seek essence reader to the specified in point position: 8/5s. '" +
                                   wide(cut) + L"' had grown to " + std::to_wstring(held / 5) +
                                   L"/5 s of essence, "
                                   L"short of the in point, when the job's wait for more ran out.");
    EXPECT_FALSE(std::filesystem::exists(folder.file("back.mxf")));
}

TEST_F(DamagedInput, DamageThatTheDescriptionCannotReadIsRefusedInWordsNamingTheFile)
{
    // The reader of the header metadata knows offsets, and the description's own checks know no file at all; a host
    // that reads many files must still learn which one failed, and the job tells it in words, without code.
    const std::string primer("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x05\x01\x00", 16);
    const std::string contentStorage("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x18\x00", 16);
    const std::string systemItem("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x03\x01\x04\x01\x01\x00", 16);
    // A sequence's ComponentObjects of one reference: its tag, its length, and the count and size of its items.
    const std::string oneComponent("\x10\x01\x00\x18\x00\x00\x00\x01\x00\x00\x00\x10", 12);
    struct Case {
        const char* damage;
        std::string at;
        std::size_t offset;
        std::string bytes;
        const wchar_t* failure;
        bool cutShort = false; ///< Before the footer: a rewrap waits for its first edit unit, which describing skips.
    };
    const Case cases[] = {
        {"a set's key zeroed", contentStorage, 0, std::string(16, '\0'), L"There is no KLV key at offset "},
        {"the content storage's key made one of no set", contentStorage, 0, "\xff\xff\xff\xff",
         L"No ContentStorage defined in preface."},
        {"a batch's item size one more", oneComponent, 11, "\x11",
         L"bytes of the property ComponentObjects in the set "},
        {"a set's length of ten bytes", contentStorage, 16, "\x89",
         L"Invalid BER length: its first byte 137 gives no length of 1 to 8 bytes."},
        {"the primer pack's key made one of a set", primer, 5, "\x53",
         L"The header metadata has no primer pack at offset "},
        {"the first system item's key zeroed", systemItem, 0, std::string(16, '\0'), L"There is no KLV key at offset ",
         true},
    };
    const std::string bytes = readFile(ffmpegs);
    const std::string damaged = folder.file("damaged.mxf");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.damage);
        std::string copy = bytes;
        const std::size_t at = copy.find(row.at);
        ASSERT_NE(at, copy.npos);
        copy.replace(at + row.offset, row.bytes.size(), row.bytes);
        writeFile(damaged, row.cutShort ? copy.substr(0, copy.size() * 3 / 5) : copy);
        for (const bool rewrap : {row.cutShort, true}) {
            HostJob job(damaged, folder.file("back.mxf"));
            job.hangInterval = 1000;
            try {
                rewrap ? (void)job.run() : (void)job.describe();
                ADD_FAILURE() << "the damage was not found";
            } catch (const Exceptions::BaseException& failure) {
                EXPECT_THAT(failure.message(), HasSubstr(L"'" + wide(damaged) + L"': ")) << rewrap;
                EXPECT_THAT(failure.message(), HasSubstr(row.failure)) << rewrap;
            }
            EXPECT_FALSE(std::filesystem::exists(folder.file("back.mxf")));
        }
    }
}

TEST_F(DamagedInput, ABodyThatCannotBeReadFailsTheRewrapNamingTheFile)
{
    // A byte after the first picture leaves no key where the next packet was, and every offset of the index one short.
    const std::string whole = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 5, .channels = 2});
    std::string bytes = readFile(whole);
    const std::string firstPicture = streamPackets(whole, 0).front();
    const std::size_t end = bytes.find(firstPicture) + firstPicture.size();
    bytes.insert(end, 1, '\x11');
    const std::string damaged = folder.file("damaged.mxf");
    writeFile(damaged, bytes);
    // A host that names it by a file URL learns of it once, by the path that the reader read.
    for (const std::string& named : {damaged, "file://" + damaged}) {
        SCOPED_TRACE(named);
        HostJob job(named, folder.file("back.mxf"));
        job.hangInterval = 1000;
        EXPECT_THROW_LEADING_MESSAGE(job.run(), Exceptions::MXFException,
                                     L"'" + wide(damaged) + L"': There is no KLV key at offset " +
                                         std::to_wstring(end) + L".");
        EXPECT_FALSE(std::filesystem::exists(folder.file("back.mxf")));
    }
}

/// Copies a file into place at some 10 MB/s, with one pause once `pauseAt` bytes are there. The first part is there
/// when it returns.
std::thread startSlowCopy(const std::string& from, const std::string& to, std::size_t pauseAt,
                          std::chrono::milliseconds pause)
{
    constexpr std::size_t chunk = 100'000;
    auto bytes = std::make_shared<std::string>(readFile(from));
    auto out = std::make_shared<std::ofstream>(to, std::ios::binary);
    const std::size_t first = std::min(chunk, pauseAt);
    out->write(bytes->data(), static_cast<std::streamsize>(first)).flush();
    return std::thread([=] {
        for (std::size_t at = first; at < bytes->size();) {
            if (at == pauseAt)
                std::this_thread::sleep_for(pause);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::size_t end = at < pauseAt ? std::min(at + chunk, pauseAt) : std::min(at + chunk, bytes->size());
            out->write(bytes->data() + at, static_cast<std::streamsize>(end - at));
            out->flush();
            at = end;
        }
    });
}

TEST_F(DamagedInput, AFileBeingCopiedSurvivesAPauseShorterThanTheWaitWhoeverWroteIt)
{
    // The pause is far within the wait, however slowly the job runs: the wait counts from the last growth. One pause
    // comes halfway, and one inside the first sound element, where the job, still being set up, has what it needs to
    // describe the file but not all of the first edit unit, which it reads next.
    for (const std::string& whole : {ffmpegs, ours}) {
        const std::string bytes = readFile(whole);
        const std::string firstSound = streamPackets(whole, 1).front();
        for (const std::size_t pauseAt : {bytes.find(firstSound) + firstSound.size() / 2, bytes.size() / 2}) {
            SCOPED_TRACE(testing::Message() << whole << ", paused after " << pauseAt << " bytes");
            const std::string copy = folder.file("copy.mxf");
            std::thread copying = startSlowCopy(whole, copy, pauseAt, std::chrono::seconds(2));

            HostJob job(copy, folder.file("back.mxf"));
            job.hangInterval = 15'000;
            EXPECT_EQ(lossReported(job), L"");
            copying.join();
            EXPECT_TRUE(job.warnings.empty()) << narrow(job.warnings.front());
            EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), pictureChecksums(whole));
        }
    }
}

/// The file as ffmpeg has it while it is writing it: its header open and incomplete, without the footer's offset and
/// with every duration unknown, which it fills in once it has written the footer.
std::string asWhileBeingWritten(const std::string& whole)
{
    std::string bytes = readFile(whole);
    bytes[14] = '\x01';
    const std::size_t lengthBytes = static_cast<unsigned char>(bytes[16]) & 0x7f;
    const std::size_t footerOffset = 17 + lengthBytes + 24;
    bytes.replace(footerOffset, 8, std::string(8, '\0'));
    const std::size_t firstEssence = bytes.find("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01");
    const std::string duration("\x02\x02\x00\x08", 4);
    int durations = 0;
    for (std::size_t at = bytes.find(duration); at < firstEssence; at = bytes.find(duration, at + 1), ++durations)
        bytes.replace(at + duration.size(), 8, std::string(8, '\xff'));
    EXPECT_GT(durations, 0);
    return bytes;
}

TEST_F(DamagedInput, AFileWhoseHeaderPromisesNoDurationIsWholeOnceItsFooterIsReadAfterTheWait)
{
    // The file stops growing with its footer in place; the job, whose wait is shorter than the silence after which
    // the file's end is looked for, stops waiting first and then reads to the footer.
    const std::string growing = folder.file("growing.mxf");
    const std::string bytes = asWhileBeingWritten(ffmpegs);
    writeFile(folder.file("whole.mxf"), bytes);
    std::thread copying = startSlowCopy(folder.file("whole.mxf"), growing, bytes.size(), std::chrono::milliseconds(0));
    HostJob job(growing, folder.file("back.mxf"));
    job.hangInterval = 3000;
    EXPECT_EQ(lossReported(job), L"");
    copying.join();
    EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), pictureChecksums(ffmpegs));
}

TEST_F(DamagedInput, AFileWhoseHeaderPromisesNoDurationAndThatStopsBeforeItsFooterHasLostWhatMayFollow)
{
    // All of its essence is there, and its footer comes only after the job has stopped waiting: nothing tells the job
    // that the file was to end there, so it fails, naming what it read.
    const std::string growing = folder.file("growing.mxf");
    const std::string bytes = asWhileBeingWritten(ffmpegs);
    writeFile(folder.file("whole.mxf"), bytes);
    const std::size_t footer = bytes.find("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x04");
    ASSERT_NE(footer, std::string::npos);
    std::thread copying = startSlowCopy(folder.file("whole.mxf"), growing, footer, std::chrono::seconds(6));
    HostJob job(growing, folder.file("back.mxf"));
    job.hangInterval = 2000;
    const std::wstring message = lossReported(job);
    copying.join();
    EXPECT_THAT(message, HasSubstr(L"'" + wide(growing) + L"' ends early: track "));
    EXPECT_THAT(message, HasSubstr(L" edit units, and the metadata promises no duration."));
    EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), pictureChecksums(ffmpegs));
}

TEST_F(DamagedInput, AFileWhoseHeaderPromisesNoDurationAndWhoseFooterIndexesMoreThanItHoldsHasLostTheRest)
{
    // Its first 10 edit units, and then the footer of the whole file, as where a copy was spliced: the footer's index
    // promises the 25 edit units that the header left unsaid. DV's index gives one size for every edit unit and counts
    // none, and ffmpeg's footer of DV holds no index: there the place that the footer's pack states tells what the
    // file held.
    const struct {
        ClipCoding coding;
        const wchar_t* promise;
    } cases[] = {{ClipCoding::MPEG2HD422, L"that the index promises."},
                 {ClipCoding::DV25, L"that the index places before where the footer states that it stands, "}};
    for (const auto& [coding, promise] : cases) {
        SCOPED_TRACE(static_cast<int>(coding));
        const std::string whole = op1aClip({.coding = coding, .frames = 25, .channels = 2});
        const std::string bytes = asWhileBeingWritten(whole);
        const std::size_t footer = bytes.find("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x04");
        ASSERT_NE(footer, std::string::npos);
        constexpr std::size_t keyAndLength = 20;
        const std::size_t cut = placeOfPacket(bytes, streamPackets(whole, 0)[10]) - keyAndLength;
        const std::string spliced = folder.file("spliced.mxf");
        writeFile(spliced, bytes.substr(0, cut) + bytes.substr(footer));

        HostJob job(spliced, folder.file("back.mxf"));
        job.hangInterval = 1000;
        EXPECT_THAT(
            lossReported(job),
            HasSubstr(L"'" + wide(spliced) + L"' ends early: track 2 has 10 of the 25 edit units (1 s) " + promise));
        std::vector<std::string> kept = streamPackets(whole, 0);
        kept.resize(10);
        EXPECT_TRUE(streamPackets(folder.file("back.mxf"), 0) == kept);
    }
}

/// The file with 4 KiB zeroed from shortly before the key of a picture, and with its index, if it is to have none,
/// turned into fill.
std::string damagedBody(const std::string& whole, int picture, bool keepsIndex)
{
    std::string bytes = readFile(whole);
    const std::size_t value = bytes.find(streamPackets(whole, 0)[picture]);
    constexpr std::size_t keyAndLength = 20;
    bytes.replace(value - keyAndLength - 100, 4096, std::string(4096, '\0'));
    const std::string segmentKey("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x02\x01\x01\x10\x01\x00", 16);
    const std::string fillKey("\x06\x0e\x2b\x34\x01\x01\x01\x02\x03\x01\x02\x10\x01\x00\x00\x00", 16);
    for (std::size_t at = bytes.find(segmentKey); !keepsIndex && at != bytes.npos; at = bytes.find(segmentKey, at))
        bytes.replace(at, 16, fillKey);
    return bytes;
}

TEST_F(DamagedInput, DamageInTheBodyIsPassedOverByTheIndexOrFailsTheJobAndEitherWaySaysWhatIsLost)
{
    const std::string whole = op1aClip({.coding = ClipCoding::DV25, .frames = 10, .channels = 2});
    const std::vector<std::string> pictures = pictureChecksums(whole);
    const std::string damaged = folder.file("damaged.mxf");
    for (const bool hasIndex : {true, false}) {
        writeFile(damaged, damagedBody(whole, 5, hasIndex));
        HostJob job(damaged, folder.file("back.mxf"));
        job.hangInterval = 1000;
        const std::wstring message = lossReported(job);
        ASSERT_FALSE(job.warnings.empty());
        EXPECT_THAT(job.warnings.back(), HasSubstr(message));

        std::vector<std::string> kept = pictures;
        if (hasIndex) {
            // Only the fifth edit unit is lost, and the warning in front says so.
            EXPECT_THAT(message, HasSubstr(L"has 9 of the 10 edit units (0.4 s) that the metadata promises; damage "
                                           L"cost edit unit 5."));
            ASSERT_GE(job.warnings.size(), 2u);
            EXPECT_THAT(job.warnings.end()[-2], HasSubstr(L"edit unit 5 of the container is lost, in part or whole, "
                                                          L"and reading goes on at edit unit 6"));
            kept.erase(kept.begin() + 5);
        } else {
            EXPECT_THAT(message, HasSubstr(L"has 5 of the 10 edit units (0.4 s) that the metadata promises. There "
                                           L"is no KLV key at offset "));
            kept.resize(5);
        }
        EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), kept) << hasIndex;
    }
}

/// The offset of the key of the element of edit unit `unit`, of the `track`th of the tracks whose items are of
/// `itemType`, counting from 0 in the order of the file's first edit unit.
std::size_t elementKey(const std::string& bytes, char itemType, int unit, int track = 0)
{
    const std::string element = std::string("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01", 12) + itemType;
    std::size_t at = bytes.find(element);
    for (std::string first = bytes.substr(at, 16); track > 0; --track) {
        do
            at = bytes.find(element, at + 1);
        while (bytes.compare(at, 16, first) == 0);
    }
    const std::string key = bytes.substr(at, 16);
    for (int skipped = 0; skipped < unit; ++skipped)
        at = bytes.find(key, at + key.size());
    return at;
}

enum class ElementDamage {
    KeyOfNoTrack,
    KeyOfNoLabel,
    LengthOneMore,
    LengthOneLess,
    LengthPastTheNextUnit,
    LengthPastTheEnd,
    LengthZero
};

/// The bytes of a file whose element of edit unit `unit`, of the `track`th track whose items are of `itemType`, is
/// damaged: its key made one that no track owns (its item type inverted) or no SMPTE label (its first byte
/// inverted), or its length changed: made one more or one less, led past the next edit unit or the end of the file,
/// or made zero.
std::string withElementDamaged(std::string bytes, char itemType, int track, int unit, ElementDamage damage)
{
    const std::size_t at = elementKey(bytes, itemType, unit, track);
    if (damage == ElementDamage::KeyOfNoTrack || damage == ElementDamage::KeyOfNoLabel) {
        const std::size_t byte = damage == ElementDamage::KeyOfNoTrack ? 12 : 0;
        bytes[at + byte] = static_cast<char>(~bytes[at + byte]);
        return bytes;
    }
    const std::size_t size = static_cast<std::uint8_t>(bytes[at + 16]) & 0x7f;
    std::uint64_t length = 0;
    for (std::size_t byte = 0; byte < size; ++byte)
        length = length << 8 | static_cast<std::uint8_t>(bytes[at + 17 + byte]);
    length = damage == ElementDamage::LengthOneMore           ? length + 1
             : damage == ElementDamage::LengthOneLess         ? length - 1
             : damage == ElementDamage::LengthPastTheNextUnit ? length + 1000
             : damage == ElementDamage::LengthPastTheEnd      ? bytes.size()
                                                              : 0;
    for (std::size_t byte = size; byte-- > 0; length >>= 8)
        bytes[at + 17 + byte] = static_cast<char>(length & 0xff);
    return bytes;
}

TEST_F(DamagedInput, DamageToAnyElementOfAnEditUnitCostsThatEditUnitAloneAndLeavesTheTracksInStep)
{
    // Pictures and two tracks of mono sound, each in an element of its own, as in the files of several writers; and
    // D-10, whose sound of all channels is one AES3 element after the picture. An element of edit unit 5 has its key
    // damaged, so that it belongs to no track, or its length, so that no packet follows it where it says. Whichever
    // element it is, the content package is looked at whole before any of it is given: it is passed over whole, and
    // every other edit unit is kept, in step. Had the picture been given before the damage to the sound after it was
    // met, the sound would have been left a unit behind, or the reading would have had to end there. A length that
    // runs past the end of the file is no cut where the index places the next edit unit before it, and the last
    // element of no bytes, with its samples after it, is no element that the file meant to leave empty.
    const std::string mono = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 10, .soundTracks = 2});
    const std::string d10 = op1aClip({.coding = ClipCoding::D10, .frames = 10, .channels = 4});
    const std::string damaged = folder.file("damaged.mxf");
    const std::string back = folder.file("back.mxf");
    using enum ElementDamage;
    const struct {
        const std::string& whole;
        char itemType;
        int track;
        ElementDamage damage;
    } cases[] = {
        {mono, '\x15', 0, KeyOfNoLabel},          {mono, '\x16', 0, KeyOfNoLabel},  {mono, '\x15', 0, KeyOfNoTrack},
        {mono, '\x15', 0, LengthOneMore},         {mono, '\x15', 0, LengthOneLess}, {mono, '\x15', 0, LengthPastTheEnd},
        {mono, '\x16', 0, KeyOfNoTrack},          {mono, '\x16', 0, LengthOneMore}, {mono, '\x16', 0, LengthOneLess},
        {mono, '\x16', 0, LengthPastTheNextUnit}, {mono, '\x16', 0, LengthZero},    {mono, '\x16', 1, KeyOfNoTrack},
        {mono, '\x16', 1, LengthOneLess},         {mono, '\x16', 1, LengthZero},    {mono, '\x16', 1, LengthPastTheEnd},
        {d10, '\x06', 0, KeyOfNoTrack},           {d10, '\x06', 0, KeyOfNoLabel},   {d10, '\x06', 0, LengthZero},
        {d10, '\x05', 0, LengthPastTheEnd},
    };
    for (const auto& [whole, itemType, track, damage] : cases) {
        SCOPED_TRACE(testing::Message() << (&whole == &d10 ? "D-10 " : "") << int(itemType) << " " << track << " "
                                        << static_cast<int>(damage));
        writeFile(damaged, withElementDamaged(readFile(whole), itemType, track, 5, damage));

        HostJob job(damaged, back);
        job.hangInterval = 1000;
        EXPECT_THAT(lossReported(job), HasSubstr(L"has 9 of the 10 edit units (0.4 s) that the metadata promises; "
                                                 L"damage cost edit unit 5."));
        ASSERT_GE(job.warnings.size(), 2u);
        EXPECT_THAT(job.warnings.end()[-2], HasSubstr(damage == KeyOfNoTrack || damage == KeyOfNoLabel
                                                          ? L", where edit unit 5 lacks the element "
                                                          : L"' holds no packet at byte "));
        std::vector<std::string> kept = streamPackets(whole, 0);
        kept.erase(kept.begin() + 5);
        EXPECT_TRUE(streamPackets(back, 0) == kept);
        const std::vector<std::string> source = soundChannels(whole);
        const std::vector<std::string> sound = soundChannels(back);
        ASSERT_EQ(sound.size(), source.size());
        for (std::size_t channel = 0; channel < sound.size(); ++channel) {
            const std::size_t unit = source[channel].size() / 10;
            EXPECT_TRUE(sound[channel] == source[channel].substr(0, 5 * unit) + source[channel].substr(6 * unit))
                << channel;
        }
    }
}

TEST_F(DamagedInput, AnEditUnitThatLacksAnElementEndsTheReadingBeforeItWhereNoIndexLeadsPastIt)
{
    // Without an index the next edit unit cannot be found for sure, and a later element would take the place of the
    // one that is missing: the reading ends before the edit unit, which none of the tracks keeps.
    const std::string whole = op1aClip({.coding = ClipCoding::DV25, .frames = 10, .soundTracks = 2});
    std::string bytes = withElementDamaged(readFile(whole), '\x16', 0, 5, ElementDamage::KeyOfNoTrack);
    const std::string segmentKey("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x02\x01\x01\x10\x01\x00", 16);
    const std::string fillKey("\x06\x0e\x2b\x34\x01\x01\x01\x02\x03\x01\x02\x10\x01\x00\x00\x00", 16);
    for (std::size_t at = bytes.find(segmentKey); at != bytes.npos; at = bytes.find(segmentKey, at))
        bytes.replace(at, 16, fillKey);
    const std::string damaged = folder.file("damaged.mxf");
    writeFile(damaged, bytes);

    const std::string back = folder.file("back.mxf");
    HostJob job(damaged, back);
    job.hangInterval = 1000;
    EXPECT_THAT(lossReported(job), testing::AllOf(HasSubstr(L"has 5 of the 10 edit units (0.4 s) that the metadata "
                                                            L"promises."),
                                                  HasSubstr(L"lacks the element of edit unit 5, where an element of "
                                                            L"no track stands at offset ")));
    std::vector<std::string> kept = streamPackets(whole, 0);
    kept.resize(5);
    EXPECT_TRUE(streamPackets(back, 0) == kept);
    for (const int stream : {1, 2}) {
        std::vector<std::string> sound = streamPackets(whole, stream);
        sound.resize(5);
        EXPECT_TRUE(streamPackets(back, stream) == sound) << stream;
    }
}

TEST_F(DamagedInput, ATrackWhoseKindTheDamagedMetadataHidesIsNeverLeftOutWithoutAWord)
{
    // The data definition of every sequence of sound in the library's own file, the material package's among them.
    std::string bytes = readFile(ours);
    const std::string sequence("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x0f\x00", 16);
    const std::string sound("\x06\x0e\x2b\x34\x04\x01\x01\x01\x01\x03\x02\x02\x02\x00\x00\x00", 16);
    int damagedSequences = 0;
    for (std::size_t set = bytes.find(sequence); set != bytes.npos; set = bytes.find(sequence, set + 1)) {
        if (const std::size_t at = bytes.find(sound, set); at < bytes.find(sequence, set + 1)) {
            bytes.replace(at + 7, 4, std::string(4, '\0'));
            ++damagedSequences;
        }
    }
    ASSERT_GE(damagedSequences, 2);
    const std::string damaged = folder.file("damaged.mxf");
    writeFile(damaged, bytes);

    HostJob job(damaged, folder.file("back.mxf"));
    ASSERT_EQ(lossReported(job), L"");
    EXPECT_THAT(job.warnings,
                testing::Contains(testing::AllOf(
                    HasSubstr(L"of the material package has a data definition of no known kind"),
                    HasSubstr(L"is left out, and the target holds the other tracks in their order without it;"))));
}

void cutShort(const std::string& file, std::size_t percent)
{
    const std::string bytes = readFile(file);
    writeFile(file, bytes.substr(0, bytes.size() * percent / 100));
}

/// The composition and the first track file of an IMF package of five ProRes frames that a job writes into `package`.
struct WrittenPackage {
    std::wstring cpl;
    std::wstring firstTrackFile;
};

WrittenPackage proResPackage(const TempDirectory& folder, const std::string& package)
{
    std::filesystem::create_directory(package);
    HostJob packaging(withPhysicalSource(op1aClip({.coding = ClipCoding::ProRes,
                                                   .frames = 5,
                                                   .bits = 24,
                                                   .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 "
                                                              "-color_trc bt709 -colorspace bt709 -color_range tv "
                                                              "-profile:v 3"}),
                                         folder.file("withSource.mxf")),
                      package);
    packaging.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    packaging.complete();
    const auto& written = dynamic_cast<const FileBasedAsset&>(*packaging.manager().result().outputMediaAsset(0));
    return {written.metaFilePath(), written.mediaFilePath(0)};
}

TEST_F(DamagedInput, AnAtomCutShortFailsAfterOneWaitAndATrackFileAtOnceNamingWhatItHolds)
{
    const ScopedFeature imf{Utilities::Features::ENABLE_IMF};
    const ScopedFeature labels{Utilities::Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019};

    // A master clip whose picture atom lost its second half, footer and index with it.
    const std::string clip = folder.file("Clip01");
    const std::vector<std::string> atomFiles = atomsOfOurs(clip);
    const std::string pictureAtom = atomOf(atomFiles, "V01");
    const std::string soundAtom = atomOf(atomFiles, "A01");
    ASSERT_FALSE(pictureAtom.empty());
    ASSERT_FALSE(soundAtom.empty());
    const auto readAtoms = [&](const std::string& name, bool withAAF, bool fromTheTenthUnit = false) {
        HostJob fromAtoms("", name.find('/') == name.npos ? folder.file(name) : name);
        if (fromTheTenthUnit)
            fromAtoms.cut({2, 5}, {-1, 1});
        readClip(fromAtoms, clip, atomFiles, withAAF);
        return lossReported(fromAtoms);
    };

    // A sound atom, whose constant-size units need no index, is read to its cut; the clip ends there.
    const std::string soundCopy = folder.file("sound.mxf");
    std::filesystem::copy_file(soundAtom, soundCopy);
    cutShort(soundAtom, 50);
    for (const bool withAAF : {true, false}) {
        SCOPED_TRACE(withAAF ? "with the AAF" : "from the atom files");
        const std::string target = folder.file(withAAF ? "soundCutWithAAF.mxf" : "soundCut.mxf");
        const std::wstring message = readAtoms(target, withAAF);
        EXPECT_THAT(message, HasSubstr(L"'" + wide(soundAtom) + L"' ends early: track "));
        EXPECT_THAT(message, HasSubstr(L" of the 50 edit units (2 s) that the metadata promises."));
        const int read = unitsRead(message);
        EXPECT_GT(read, 0);
        EXPECT_LT(read, 50);

        // The clip is kept as far as all of its tracks go, and its file claims no more: no sound is made up.
        const std::string units = std::to_string(read);
        EXPECT_EQ(probe(target, "stream=nb_read_packets", "-count_packets"), units + " " + units + " " + units);
        std::vector<std::string> pictures = pictureChecksums(ours);
        pictures.resize(read);
        EXPECT_EQ(pictureChecksums(target), pictures);
        std::vector<std::string> sound = soundChannels(ours);
        for (std::string& channel : sound)
            channel.resize(channel.size() * read / 50);
        EXPECT_TRUE(soundChannels(target) == sound) << "the sound differs from that of the first units";
    }
    // From the tenth unit to the end, what is promised and what is read are counted from there.
    const std::wstring fromTheTenth = readAtoms("soundCutFromTheTenth.mxf", true, true);
    EXPECT_THAT(fromTheTenth, HasSubstr(L" of the 40 edit units (1.6 s) that the metadata promises."));
    EXPECT_EQ(unitsRead(fromTheTenth), unitsRead(readAtoms("soundCutAgain.mxf", true)) - 10);
    std::filesystem::copy_file(soundCopy, soundAtom, std::filesystem::copy_options::overwrite_existing);

    // A picture atom whose index was in its footer: its pictures are one clip of frames of one size, which the clip's
    // length and the metadata's duration give.
    cutShort(pictureAtom, 50);
    const std::wstring pictureCut = readAtoms("fromAtoms.mxf", true);
    EXPECT_THAT(pictureCut, HasSubstr(L"'" + wide(pictureAtom) + L"' ends early: track 1 has "));
    EXPECT_THAT(pictureCut, HasSubstr(L" of the 50 edit units (2 s) that the metadata promises."));
    const int picturesRead = unitsRead(pictureCut);
    EXPECT_GT(picturesRead, 20);
    EXPECT_LT(picturesRead, 25);
    std::vector<std::string> pictures = pictureChecksums(ours);
    pictures.resize(picturesRead);
    EXPECT_EQ(pictureChecksums(folder.file("fromAtoms.mxf")), pictures);
    const std::wstring pictureCutFromTheTenth = readAtoms("fromAtomsFromTheTenth.mxf", true, true);
    EXPECT_THAT(pictureCutFromTheTenth, HasSubstr(L" of the 40 edit units (1.6 s) that the metadata promises."));
    EXPECT_EQ(unitsRead(pictureCutFromTheTenth), picturesRead - 10);

    // A package whose picture track file lost its last picture and footer.
    const std::string package = folder.file("package");
    const WrittenPackage written = proResPackage(folder, package);
    const auto readPackage = [&] {
        HostJob fromPackage("", folder.file("fromPackage.mxf"));
        FileBasedAsset& packageInput = fromPackage.job.setupFileBasedInput();
        packageInput.assetKind(AssetKind::IMF_MEDIA_ASSET);
        packageInput.metaFilePath(written.cpl.c_str());
        packageInput.pushBackMediaFilePath(written.firstTrackFile.c_str());
        return lossReported(fromPackage);
    };
    // A package is delivered whole: a track file that ends early is cut short, and not waited for as a file that may
    // still grow would be.
    const std::string pictureTrackFile = package + "/v000000.mxf", soundTrackFile = package + "/a000001.mxf";
    const std::string sound = readFile(soundTrackFile);
    cutShort(soundTrackFile, 85);
    const std::wstring soundCut = readPackage();
    EXPECT_THAT(soundCut, HasSubstr(L"'" + wide(soundTrackFile) + L"' ends early: track "));
    EXPECT_THAT(soundCut, HasSubstr(L" of the 5 edit units (0.2 s) that the metadata promises. The data ends "));
    writeFile(soundTrackFile, sound);

    cutShort(pictureTrackFile, 85);
    const std::wstring pictureFileCut = readPackage();
    EXPECT_THAT(pictureFileCut, HasSubstr(L"'" + wide(pictureTrackFile) + L"' ends early: track "));
    EXPECT_THAT(pictureFileCut,
                HasSubstr(L" has 4 of the 5 edit units (0.2 s) that the metadata promises. The data ends at "));

    // One cut before its essence, inside its header, is named too.
    writeFile(pictureTrackFile, readFile(pictureTrackFile).substr(0, 30'000));
    EXPECT_THAT(readPackage(),
                HasSubstr(L"'" + wide(pictureTrackFile) + L"' ends early. The data ends at offset 30000"));
}

/// Where an atom's descriptor names the legacy container of AAF, the preface names its mapping, by which pictures of
/// one size are still found without the index of the footer.
TEST_F(DamagedInput, AnAtomThatNamesTheLegacyContainerCutShortIsReadToItsCut)
{
    const std::string picture = atomOf(atomsOfOurs(folder.file("Clip01")), "V01");
    ASSERT_FALSE(picture.empty());
    const std::string legacy = withLegacyDescriptorContainer(readFile(picture));
    const std::string cut = folder.file("legacy.mxf");
    writeFile(cut, legacy.substr(0, legacy.size() / 2));

    HostJob fromAtom("", folder.file("fromAtom.mxf"));
    FileBasedAsset& input = fromAtom.job.setupFileBasedInput();
    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    input.pushBackMediaFilePath(wide(cut).c_str());
    fromAtom.hangInterval = 1000;
    const std::wstring message = lossReported(fromAtom);
    EXPECT_THAT(message, HasSubstr(L"'" + wide(cut) + L"' ends early: track 1 has "));
    const int read = unitsRead(message);
    EXPECT_GT(read, clipFrames / 3);
    EXPECT_LT(read, clipFrames / 2);
    std::vector<std::string> pictures = pictureChecksums(ours);
    pictures.resize(std::max(read, 0));
    EXPECT_EQ(pictureChecksums(folder.file("fromAtom.mxf")), pictures);
}

TEST_F(DamagedInput, AnAtomWhoseClipLengthIsDamagedIsRefusedRatherThanItsLastUnitChanged)
{
    const std::string clip = folder.file("Clip01");
    const std::vector<std::string> atomFiles = atomsOfOurs(clip);
    const std::string picture = atomOf(atomFiles, "V01");
    ASSERT_FALSE(picture.empty());
    const std::string whole = readFile(picture);
    const std::size_t key = whole.find(std::string("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01", 12));
    ASSERT_NE(key, whole.npos);
    // The clip's length, of the long form, one more and one less.
    const std::size_t width = static_cast<unsigned char>(whole[key + 16]) & 0x7f;
    std::uint64_t length = 0;
    for (std::size_t at = 0; at < width; ++at)
        length = length << 8 | static_cast<unsigned char>(whole[key + 17 + at]);
    for (const int change : {1, -1}) {
        std::string bytes = whole;
        for (std::size_t at = 0, changed = length + change; at < width; ++at, changed >>= 8)
            bytes[key + 16 + width - at] = static_cast<char>(changed & 0xff);
        writeFile(picture, bytes);

        HostJob fromAtoms("", folder.file("back.mxf"));
        readClip(fromAtoms, clip, atomFiles, true);
        // One less cuts the last DV frame short, which its own check refuses first.
        EXPECT_THAT(lossReported(fromAtoms),
                    HasSubstr(change > 0 ? L"where no KLV packet begins: its length is damaged."
                                         : L"Frame size of DV media is incorrect"))
            << change;
    }
}

TEST_F(DamagedInput, AnAtomWhoseHeaderMetadataCannotBeReadIsRefusedNamingTheAtom)
{
    const std::string clip = folder.file("Clip01");
    const std::vector<std::string> atomFiles = atomsOfOurs(clip);
    const std::string picture = atomOf(atomFiles, "V01");
    ASSERT_FALSE(picture.empty());
    std::string bytes = readFile(picture);
    const std::size_t contentStorage =
        bytes.find(std::string("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x18\x00", 16));
    ASSERT_NE(contentStorage, bytes.npos);
    bytes.replace(contentStorage, 16, std::string(16, '\0'));
    writeFile(picture, bytes);
    for (const bool withAAF : {false, true}) {
        HostJob job("", folder.file("back.mxf"));
        readClip(job, clip, atomFiles, withAAF);
        try {
            job.describe();
            ADD_FAILURE() << "the damage was not found";
        } catch (const Exceptions::BaseException& failure) {
            EXPECT_THAT(failure.message(), HasSubstr(L"'" + wide(picture) + L"': There is no KLV key at offset " +
                                                     std::to_wstring(contentStorage) + L"."))
                << withAAF;
        }
    }
}

TEST_F(DamagedInput, AWaitForGrowthShorterThanTheOpeningOfAClipsAtomsStopsTheJobAtWorst)
{
    // The controller asks whether the input grows once the wait has passed, which may be before a clip's atoms are
    // open: the job is then stopped as for any input that does not grow, or converts, and never fails on the question.
    const std::string whole = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 8, .channels = 8});
    const std::string clip = folder.file("Clip01");
    HostJob atoms(whole, clip);
    atoms.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    atoms.target().metaFilePath(wide(clip).c_str());
    atoms.complete();
    const std::vector<std::string> atomFiles = filesIn(clip, ".mxf");
    for (int attempt = 0; attempt < 3; ++attempt) {
        HostJob job("", folder.file("back.mxf"));
        readClip(job, clip, atomFiles, true);
        job.hangInterval = 1;
        EXPECT_NO_THROW(job.run());
    }
}

TEST_F(DamagedInput, AMasterClipWhoseAtomIsCutAfterItsEssenceLosesNothing)
{
    const std::string clip = folder.file("Clip01");
    const std::vector<std::string> atomFiles = atomsOfOurs(clip);
    const std::string picture = atomOf(atomFiles, "V01");
    ASSERT_FALSE(picture.empty());
    const std::string bytes = readFile(picture);
    const std::string footerKey("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x04", 14);
    const std::size_t footer = bytes.rfind(footerKey);
    ASSERT_NE(footer, bytes.npos);

    // Inside the footer's partition pack, and inside the index table segment after it: every edit unit is there, and
    // the job had ended as aborted, with nothing to say why.
    for (const std::size_t into : {50, 150}) {
        writeFile(picture, bytes.substr(0, footer + into));
        for (const bool withAAF : {true, false}) {
            SCOPED_TRACE(::testing::Message() << into << (withAAF ? " with the AAF" : " from the atom files"));
            const std::string target = folder.file("back" + std::to_string(into) + (withAAF ? "AAF" : "") + ".mxf");
            HostJob fromAtoms("", target);
            readClip(fromAtoms, clip, atomFiles, withAAF);
            EXPECT_EQ(lossReported(fromAtoms), L"");
            ASSERT_FALSE(fromAtoms.warnings.empty());
            EXPECT_THAT(fromAtoms.warnings.back(), HasSubstr(L"'" + wide(picture) +
                                                             L"' holds all of the essence that the metadata promises, "
                                                             L"but it is not complete after it and had not grown for "
                                                             L"the job's wait."));
            EXPECT_EQ(pictureChecksums(target), pictureChecksums(ours));
            EXPECT_TRUE(soundChannels(target) == soundChannels(ours)) << "the sound differs";
        }
    }
}

/// The file with the four bytes of a picture's start code inverted.
std::string withDamagedPictureStart(const std::string& whole, int picture)
{
    std::string bytes = readFile(whole);
    const std::string packet = streamPackets(whole, 0)[picture];
    const std::size_t start = bytes.find(packet) + packet.find(std::string("\0\0\1\0", 4));
    for (std::size_t at = start; at < start + 4; ++at)
        bytes[at] = static_cast<char>(~bytes[at]);
    return bytes;
}

TEST_F(DamagedInput, AnEditUnitWhosePictureStartIsDamagedFailsARewrapNamingItAndIsNeverJoinedToAnother)
{
    // Its bytes would read as the rest of the picture before it: the file would come out a picture short, every later
    // picture a frame early against its sound, and the job would complete. The first picture's start code follows
    // the sequence and group headers, so there it is the next unit that would be joined.
    const std::wstring noPictureStart = L"edit unit 5 of the stream does not begin with a start code that opens a "
                                        L"picture, so it would be read as part of the one before it.";
    struct Case {
        int picture;
        bool toAtoms;
        std::wstring failure;
        bool byURL = false;
    };
    const Case cases[] = {
        {0, false, L"edit unit 0 of the stream holds no picture, so edit unit 1 would be read as part of it."},
        {5, false, noPictureStart},
        // A master clip decodes its first picture for its head frame, which fails on its own where that is damaged.
        {5, true, noPictureStart},
        // Named by its path, as its reader and its description name it.
        {5, false, noPictureStart, true},
    };
    // The decoder of the head frame takes a few pictures beyond the first before it gives that back, so it may meet
    // the damaged one before the atom's writer does: the job then fails as the decoder saw it.
    const std::wstring headFrameDecoder = L"Edit unit 5 of the codec's input: An edit unit holds no picture.";
    const std::string whole = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 8, .channels = 2});
    const std::string damaged = folder.file("damaged.mxf");
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << row.picture << (row.toAtoms ? " to atoms" : " to OP1a")
                                        << (row.byURL ? ", by its URL" : ""));
        writeFile(damaged, withDamagedPictureStart(whole, row.picture));
        const std::string target = folder.file(row.toAtoms ? "Clip01" : "back.mxf");
        HostJob job(row.byURL ? "file://" + damaged : damaged, target);
        if (row.toAtoms) {
            job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
            job.target().metaFilePath(wide(target).c_str());
        }
        try {
            job.run();
            ADD_FAILURE() << "the job did not fail";
        } catch (const Exceptions::BaseException& failure) {
            // The writer's analyser and the decoder see units; the job names the file that they came from.
            EXPECT_THAT(failure.message(), testing::StartsWith(L"'" + wide(damaged) + L"': "));
            if (row.toAtoms && dynamic_cast<const Exceptions::CodecError*>(&failure) != nullptr) {
                EXPECT_THAT(failure.message(), HasSubstr(headFrameDecoder));
            } else {
                const bool isOfItsLayer = row.toAtoms
                                              ? dynamic_cast<const Exceptions::MoravelException*>(&failure) != nullptr
                                              : dynamic_cast<const Exceptions::MXFException*>(&failure) != nullptr;
                EXPECT_TRUE(isOfItsLayer) << "a failure of code " << failure.errorCode();
                EXPECT_THAT(failure.message(), HasSubstr(row.failure));
            }
        }
        EXPECT_FALSE(std::filesystem::exists(target) && !std::filesystem::is_directory(target));
        if (std::filesystem::is_directory(target)) {
            EXPECT_EQ(filesIn(target, ".mxf"), std::vector<std::string>());
        }
    }
}

TEST_F(DamagedInput, AFailureOfTheUnitsOfOneFileOfAClipOrAPackageNamesThatFile)
{
    // The writer's analyser, the decoders and the fixers see units; of a clip read through its AAF, or a package
    // through its composition, the user must learn which file holds the damaged picture, not the document that names
    // them all.
    const ScopedFeature imf{Utilities::Features::ENABLE_IMF};
    const ScopedFeature labels{Utilities::Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019};
    const std::string whole = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 8, .channels = 2});
    const std::string clip = folder.file("Clip01");
    HostJob atoms(whole, clip);
    atoms.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    atoms.target().metaFilePath(wide(clip).c_str());
    atoms.complete();
    const std::vector<std::string> atomFiles = filesIn(clip, ".mxf");
    const std::string pictures = atomOf(atomFiles, "V01");
    writeFile(pictures, withDamagedPictureStart(pictures, 5));

    const std::string package = folder.file("package");
    const WrittenPackage written = proResPackage(folder, package);
    // The frame identifier of the fourth ProRes frame.
    const std::string trackFile = package + "/v000000.mxf";
    std::string bytes = readFile(trackFile);
    std::size_t frame = bytes.find("icpf");
    for (int skipped = 0; skipped < 3; ++skipped)
        frame = bytes.find("icpf", frame + 1);
    ASSERT_NE(frame, bytes.npos);
    bytes.replace(frame, 4, "xxxx");
    writeFile(trackFile, bytes);

    struct Case {
        const char* name;
        bool fromPackage;
        bool toAtoms;
        const char* video;
    };
    const Case cases[] = {
        {"a clip to OP1a", false, false, nullptr},
        {"a clip to atoms", false, true, nullptr},
        {"a package rewrapped", true, false, nullptr},
        {"a package decoded", true, false, "XDCAM-HD 50 - 1080i/25"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string target = folder.file(row.toAtoms ? "Clip02" : "back.mxf");
        HostJob job("", target);
        if (row.fromPackage) {
            FileBasedAsset& input = job.job.setupFileBasedInput();
            input.assetKind(AssetKind::IMF_MEDIA_ASSET);
            input.metaFilePath(written.cpl.c_str());
            input.pushBackMediaFilePath(written.firstTrackFile.c_str());
        } else {
            readClip(job, clip, atomFiles, true);
        }
        if (row.toAtoms) {
            job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
            job.target().metaFilePath(wide(target).c_str());
        }
        if (row.video)
            job.target().videoTemplate(wide(row.video).c_str());
        try {
            job.run();
            ADD_FAILURE() << "the job did not fail";
        } catch (const Exceptions::BaseException& failure) {
            EXPECT_THAT(failure.message(),
                        testing::StartsWith(L"'" + wide(row.fromPackage ? trackFile : pictures) + L"': "));
            EXPECT_THAT(failure.message(), testing::AnyOf(HasSubstr(L"edit unit 5 of the stream does not begin"),
                                                          HasSubstr(L"Edit unit 5 of the codec's input"),
                                                          HasSubstr(L"the frame identifier is missing"),
                                                          HasSubstr(L"Edit unit 3 of the codec's input")));
        }
    }
}

TEST_F(DamagedInput, ATrackWhoseCodingTheDamagedMetadataHidesIsRefusedNamingTheFile)
{
    // A byte of the sound descriptor's essence container label: the description can no longer tell the coding of the
    // sound, which each target and the chain before it refuse as "Unknown".
    std::string bytes = readFile(ffmpegs);
    const std::string descriptor("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x01\x01\x01\x01\x47\x00", 16);
    const auto byteAt = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
    int damagedLabels = 0;
    for (std::size_t set = bytes.find(descriptor); set != bytes.npos; set = bytes.find(descriptor, set + 1)) {
        // A BER length, then items of a two-byte tag and a two-byte length.
        const std::size_t lengthSize = byteAt(set + 16) & 0x80 ? 1 + (byteAt(set + 16) & 0x7f) : 1;
        std::size_t length = lengthSize == 1 ? byteAt(set + 16) : 0;
        for (std::size_t at = set + 17; at < set + 16 + lengthSize; ++at)
            length = length << 8 | byteAt(at);
        const std::size_t end = set + 16 + lengthSize + length;
        for (std::size_t item = set + 16 + lengthSize; item + 4 <= end;
             item += 4 + (std::size_t{byteAt(item + 2)} << 8 | byteAt(item + 3))) {
            if (byteAt(item) == 0x30 && byteAt(item + 1) == 0x04) {
                bytes[item + 4 + 13] = '\x66'; // where 0x06 maps the sound of AES3 and Wave
                ++damagedLabels;
            }
        }
    }
    ASSERT_GE(damagedLabels, 1);
    const std::string damaged = folder.file("damaged.mxf");
    writeFile(damaged, bytes);

    for (const AssetKind kind : {AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET,
                                 AssetKind::WAVE_MEDIA_ASSET}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::string target = folder.file(kind == AssetKind::WAVE_MEDIA_ASSET               ? "back_%d.wav"
                                               : kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET ? "Clip02"
                                                                                                 : "back.mxf");
        HostJob job(damaged, target);
        job.target().assetKind(kind);
        if (kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
            job.target().metaFilePath(wide(target).c_str());
        try {
            job.run();
            ADD_FAILURE() << "the job did not fail";
        } catch (const Exceptions::BaseException& failure) {
            EXPECT_THAT(failure.message(), testing::StartsWith(L"'" + wide(damaged) + L"': "));
            EXPECT_THAT(failure.message(), HasSubstr(L"Unknown"));
        }
    }
}

TEST_F(DamagedInput, BytesThatAD10RewrapDropsAheadOfItsFirstPictureAreNamedInTheJobsWarnings)
{
    // The first picture element with bytes ahead of its sequence header, in place of as many of its trailing zeros.
    const std::string whole = op1aClip({.coding = ClipCoding::D10, .frames = 5, .channels = 2});
    std::string bytes = readFile(whole);
    const std::string picture = streamPackets(whole, 0).front();
    const std::string junk = "junk";
    ASSERT_EQ(picture.substr(picture.size() - junk.size()), std::string(junk.size(), '\0'));
    bytes.replace(bytes.find(picture), picture.size(), junk + picture.substr(0, picture.size() - junk.size()));
    const std::string damaged = folder.file("junk.mxf");
    writeFile(damaged, bytes);

    HostJob job(damaged, folder.file("back.mxf"));
    EXPECT_EQ(lossReported(job), L"");
    EXPECT_THAT(job.warnings, testing::Contains(HasSubstr(L"The MPEG-2 stream held 4 bytes ahead of its first "
                                                          L"sequence header; they were dropped.")));
    EXPECT_EQ(pictureChecksums(folder.file("back.mxf")), pictureChecksums(whole));
}

/// The file with an element of a stream emptied: its length made zero, its value turned into fill.
std::string withEmptyElement(const std::string& whole, int stream, int unit)
{
    std::string bytes = readFile(whole);
    const std::string packet = streamPackets(whole, stream)[unit];
    const std::size_t value = bytes.find(packet);
    // The element's length is in long form: 0x8n then n bytes.
    std::size_t lengthSize = 2;
    while (static_cast<std::uint8_t>(bytes[value - lengthSize]) != (0x80 | (lengthSize - 1)) ||
           bytes.compare(value - lengthSize - 16, 4, "\x06\x0e\x2b\x34") != 0)
        ++lengthSize;
    const std::size_t lengthAt = value - lengthSize;
    bytes.replace(lengthAt + 1, lengthSize - 1, std::string(lengthSize - 1, '\0'));
    const std::string fillKey("\x06\x0e\x2b\x34\x01\x01\x01\x02\x03\x01\x02\x10\x01\x00\x00\x00", 16);
    std::string fill = fillKey + "\x83";
    const std::size_t fillValue = packet.size() - 16 - 4;
    fill += static_cast<char>(fillValue >> 16);
    fill += static_cast<char>(fillValue >> 8);
    fill += static_cast<char>(fillValue);
    bytes.replace(value, fill.size(), fill);
    return bytes;
}

TEST_F(DamagedInput, AnEditUnitOfNoBytesFailsTheJobNamingItAndIsNeverLeftOut)
{
    // Left out, a picture would make the file a picture short and put every later picture a frame early against its
    // sound, and the job would complete; so would sound against the pictures.
    struct Case {
        ClipCoding coding;
        int stream;
        bool toAtoms;
        const wchar_t* failure;
    };
    const wchar_t* const emptyPicture = L"Edit unit 5 of the track with Id = 2 holds no bytes.";
    const Case cases[] = {
        {ClipCoding::DV25, 0, false, emptyPicture},
        {ClipCoding::MPEG2HD422, 0, false, emptyPicture},
        {ClipCoding::DV25, 0, true, emptyPicture},
        {ClipCoding::DV25, 1, false, L"Edit unit 5 of the track with Id = 3 holds no bytes."},
    };
    const std::string damaged = folder.file("empty.mxf");
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(row.coding) << ", stream " << row.stream
                                        << (row.toAtoms ? " to atoms" : " to OP1a"));
        const std::string whole = op1aClip({.coding = row.coding, .frames = 10, .channels = 2});
        writeFile(damaged, withEmptyElement(whole, row.stream, 5));
        const std::string target = folder.file(row.toAtoms ? "Clip02" : "back.mxf");
        HostJob job(damaged, target);
        if (row.toAtoms) {
            job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
            job.target().metaFilePath(wide(target).c_str());
        }
        EXPECT_THAT(lossReported(job), HasSubstr(row.failure));
        if (!row.toAtoms) {
            EXPECT_FALSE(std::filesystem::exists(target));
        }
    }
}

/// The value of a KLV packet at `key`, whose length is of the long form: where it begins, and how long it is.
std::pair<std::size_t, std::uint64_t> valueOf(const std::string& bytes, std::size_t key)
{
    const std::size_t width = static_cast<std::uint8_t>(bytes[key + 16]) & 0x7f;
    std::uint64_t length = 0;
    for (std::size_t at = 0; at < width; ++at)
        length = length << 8 | static_cast<std::uint8_t>(bytes[key + 17 + at]);
    return {key + 17 + width, length};
}

void putNumber(std::string& bytes, std::size_t at, std::size_t width, std::uint64_t value)
{
    for (std::size_t byte = width; byte-- > 0; value >>= 8)
        bytes[at + byte] = static_cast<char>(value & 0xff);
}

/// An atom whose index gives edit unit `unit` no bytes: its picture is taken out of the clip, the index entries after
/// it are moved up, and fill after the clip keeps every later packet where it was.
std::string withIndexEntryOfNoBytes(std::string bytes, int unit)
{
    const std::size_t clip = bytes.find(std::string("\x06\x0e\x2b\x34\x01\x02\x01\x01\x0d\x01\x03\x01", 12));
    const std::size_t segment =
        bytes.rfind(std::string("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x02\x01\x01\x10\x01\x00", 16));
    EXPECT_NE(clip, bytes.npos);
    EXPECT_NE(segment, bytes.npos);
    const auto [clipValue, clipLength] = valueOf(bytes, clip);
    const auto [segmentValue, segmentLength] = valueOf(bytes, segment);
    // The entries' array (3f0a): a count and a size of four bytes each, then StreamOffset at the fourth byte of each.
    std::size_t array = segmentValue;
    while (bytes.compare(array, 2, "\x3f\x0a") != 0) {
        array += 4 + (static_cast<std::uint8_t>(bytes[array + 2]) << 8 | static_cast<std::uint8_t>(bytes[array + 3]));
        EXPECT_LT(array, segmentValue + segmentLength);
    }
    const auto number = [&](std::size_t at, std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t byte = 0; byte < width; ++byte)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + byte]);
        return value;
    };
    const std::uint64_t count = number(array + 4, 4);
    const std::uint64_t entrySize = number(array + 8, 4);
    const auto offsetAt = [&](std::uint64_t entry) { return array + 12 + entry * entrySize + 3; };
    const std::uint64_t removed = number(offsetAt(unit + 1), 8) - number(offsetAt(unit), 8);
    for (std::uint64_t entry = unit + 1; entry < count; ++entry)
        putNumber(bytes, offsetAt(entry), 8, number(offsetAt(entry), 8) - removed);
    putNumber(bytes, clip + 17, clipValue - clip - 17, clipLength - removed);
    const std::string fillKey("\x06\x0e\x2b\x34\x01\x01\x01\x02\x03\x01\x02\x10\x01\x00\x00\x00", 16);
    std::string fill = fillKey + "\x83" + std::string(3, '\0');
    putNumber(fill, 17, 3, removed - fill.size());
    fill.resize(removed, '\0');
    const std::size_t picture = clipValue + number(offsetAt(unit), 8);
    bytes.erase(picture, removed);
    bytes.insert(clipValue + clipLength - removed, fill);
    return bytes;
}

TEST_F(DamagedInput, AnIndexEntryOfNoBytesInAnAtomFailsTheJobNamingItsEditUnit)
{
    // The atom's reader gave the unit of no bytes on as a picture, which the writer left out: the rewrap completed a
    // picture short, every later picture a frame early against its sound.
    const std::string clip = folder.file("Clip01");
    HostJob atoms(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 10, .channels = 2}), clip);
    atoms.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    atoms.target().metaFilePath(wide(clip).c_str());
    atoms.complete();
    const std::vector<std::string> atomFiles = filesIn(clip, ".mxf");
    const std::string picture = atomOf(atomFiles, "V01");
    ASSERT_FALSE(picture.empty());
    writeFile(picture, withIndexEntryOfNoBytes(readFile(picture), 5));

    HostJob fromAtoms("", folder.file("back.mxf"));
    readClip(fromAtoms, clip, atomFiles, true);
    EXPECT_THAT(lossReported(fromAtoms), HasSubstr(L"Edit unit 5 of the track with Id = 1 holds no bytes."));
}

} // namespace

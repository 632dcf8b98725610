/*
 * Checks what the AAF layer stores and reads back, using one clip of picture and stereo sound that
 * makeClip builds and savedClip turns into bytes. The bytes go to disk, where independent programs
 * read them, back through CreateHelper and OpenContainer, where the mobs are compared with the
 * clip, or through deliberate damage, after which opening has to end in the layer's own
 * exceptions. The damage to chains and directory entries goes through CompoundLayout, which finds
 * a compound file's tables inside a byte vector. Redirecting the standard error affects the whole
 * process, so it is confined to a scope that ends before the captured text is read.
 */
#include <Vantrel/AAFFile.h>

#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/AAF/File.h"
#include "platform/AAF/Helper.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/AAF/Runtime.h"
#include "platform/AAF/Storage/CompoundFile.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"
#include "tests/Support/Command.h"
#include "tests/Support/RecordingAppender.h"
#include "tests/Support/TempDirectory.h"

#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace Moravel14::Zuvo::Generic {
namespace {

namespace Providers = Descriptors::Providers;
using TestSupport::outputOf;
using TestSupport::shellQuoted;

constexpr Rational32 rate25{25, 1};

/// A clip of one picture and one stereo sound track, from a tape that starts at 10:00:00:00.
Filelist makeClip(const std::wstring& name = L"Interview")
{
    // The second number of each track is its slot ID, which the segments below name as their
    // source. The timecode start is counted in frames: 10 * 3600 * 25 = 900000.
    PhysicalMobDescription tape{.mobName = L"TAPE 7",
                                .timecode = TimeCode(25, false, 10 * 3600 * 25),
                                .tracks = {{TrackKind::Picture, 1, 1},
                                           {TrackKind::Sound, 2, 1},
                                           {TrackKind::Sound, 3, 2},
                                           {TrackKind::Timecode, 4, 1}}};
    // The clip's own timecode is an offset of 50 frames into the tape, not a time of day. The
    // master mob of the reopened file therefore reports 900000 + 50 = 900050.
    Filelist clip(TimeCode(25, false, 50), name, rate25, tape);
    MediaSegment picture{.length = 100, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
    picture.mediaDescriptor = Providers::DVDescriptorProvider(rate25, Providers::DVClass::DVBased50);
    clip.insertTrack(MediaTrack({TrackKind::Picture, 0}, rate25)).AddSegment(picture);
    MediaSegment sound{.length = 100, .sourceMobID = tape.mobID};
    // One stereo track draws on two mono slots of the tape, so both slot IDs are given at once,
    // where the picture sets a single sourceMobSlotID.
    sound.setSourceSlotIDs({2, 3});
    sound.mediaDescriptor = Providers::PCMDescriptorProvider({48000, 1}, 24, 2);
    clip.insertTrack(MediaTrack({TrackKind::Sound, 0}, rate25, 2)).AddSegment(sound);
    return clip;
}

std::vector<std::uint8_t> savedClip(const Filelist& clip)
{
    // Each call fills a new container, so the bytes hold this clip alone. Tests that need the mob
    // IDs keep the Filelist and compare the reopened file with it.
    ContainerIF container;
    clip.PutIntoFile(container);
    return container.serialize();
}

/// Walks a file with an independent compound-file reader, and prints what the stored format puts where: the
/// signature, the root's and the header's class ids, each mob's class id, and the names of the defined classes.
constexpr const char* walker = R"(
import olefile, struct, sys
f = olefile.OleFileIO(sys.argv[1])
raw = open(sys.argv[1], 'rb').read()
print('signature', raw[8:24].hex())
print('root', f.root.clsid)
print('header', f.getclsid('Header-2'))
def props(path):
    data = f.openstream(path + ['properties']).read()
    count = struct.unpack_from('<H', data, 2)[0]
    entries, offset, values = [], 4 + 6 * count, {}
    for i in range(count):
        pid, form, size = struct.unpack_from('<HHH', data, 4 + 6 * i)
        values[pid] = (form, data[offset:offset + size])
        offset += size
    return values
def name(raw):
    return raw.decode('utf-16-le').rstrip('\0')
for entry in f.listdir(storages=True, streams=False):
    if len(entry) == 3 and entry[:2] == ['Header-2', 'Content-3b03'] and entry[2].startswith('Mobs-1901{'):
        print('mob', f.getclsid(entry), name(props(entry).get(0x4402, (0, b''))[1]))
classes = [e for e in f.listdir(storages=True, streams=False) if len(e) == 2 and e[0] == 'MetaDictionary-1']
print('classes', ' '.join(sorted(name(props(e)[6][1]) for e in classes if 6 in props(e))))
)";

TEST(AAFFileTest, MasterClipIsStoredAsAnAAFThatAnIndependentReaderWalks)
{
    TestSupport::TempDirectory folder;
    const std::string path = folder.file("clip.aaf");
    const std::vector<std::uint8_t> bytes = savedClip(makeClip());
    saveFile(std::wstring(path.begin(), path.end()), bytes);

    // The Debian module is seen only by the system interpreter.
    const std::string walked = outputOf("/usr/bin/python3 -c " + shellQuoted(walker) + " " + shellQuoted(path));
    // The walker prints bytes 8 to 23 of the file as plain hex in stored order, while olefile
    // formats the root and header IDs as GUID text. The newline in each search text pins the end
    // of the value, so a longer one does not match.
    EXPECT_NE(walked.find("signature 414146420d004f4d060e2b34010101ff\n"), std::string::npos) << walked;
    EXPECT_NE(walked.find("root B3B398A5-1C90-11D4-8053-080036210804\n"), std::string::npos) << walked;
    EXPECT_NE(walked.find("header 0D010101-0101-2F00-060E-2B3402060101\n"), std::string::npos) << walked;
    // The name is read from property 0x4402 of the mob's own property stream, so this line ties
    // the class ID and the name to the same storage.
    EXPECT_NE(walked.find("mob 0D010101-0101-3600-060E-2B3402060101 Interview\n"), std::string::npos) << walked;
    // Three lines, the master mob, two file mobs, the tape and the classes.
    EXPECT_EQ(std::count_if(walked.begin(), walked.end(), [](char c) { return c == '\n'; }), 8) << walked;
    // The tape is stored under another class ID than the master mob, 3700 in place of 3600 in its
    // third group.
    EXPECT_NE(walked.find("mob 0D010101-0101-3700-060E-2B3402060101 TAPE 7\n"), std::string::npos) << walked;
    // The blanks on both sides keep Mob from being found inside MasterMob. The walker joins the
    // sorted names with blanks after the word classes, so a name can be matched this way unless it
    // sorts last.
    for (const char* name : {" Header ", " Mob ", " MasterMob ", " SourceMob ", " SourceClip ", " Timecode ",
                             " TimelineMobSlot ", " CDCIDescriptor ", " PCMDescriptor "})
        EXPECT_NE(walked.find(name), std::string::npos) << name << " in " << walked;

    // A second independent reader has to recognise the format from the content of the same file.
    const std::string mediainfo = outputOf("mediainfo --Inform='General;%Format%' " + shellQuoted(path));
    EXPECT_EQ(mediainfo, "AAF\n");
}

TEST(AAFFileTest, ANewFileIsSavedWholeAndNeverReplacesWhatIsThere)
{
    TestSupport::TempDirectory folder;
    const std::string path = folder.file("clip.aaf");
    const std::wstring widePath(path.begin(), path.end());
    const std::vector<std::uint8_t> bytes = savedClip(makeClip());
    // The first save meets a free name. The comparison after it covers the whole content, so a
    // file cut short would show.
    saveNewFile(widePath, bytes);
    EXPECT_EQ(TestSupport::readFile(path), std::string(bytes.begin(), bytes.end()));

    // Other content is put under the same name, so that a replacement could not go unnoticed:
    // saving the same bytes over themselves would leave no trace.
    TestSupport::writeFile(path, "the user's");
    // The exception is caught by hand because its message is checked too: it has to quote the path
    // and give the system's reason.
    try {
        saveNewFile(widePath, bytes);
        ADD_FAILURE() << "saved over the file";
    } catch (const Exceptions::IOError& failure) {
        EXPECT_NE(std::wstring(failure.what()).find(L"'" + widePath + L"': File exists."), std::wstring::npos)
            << failure.what();
    }
    EXPECT_EQ(TestSupport::readFile(path), "the user's");
    // The one entry left is the user's file, which shows that neither the successful save nor the
    // refused one left a temporary file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(AAFFileTest, OnlyTheFilesTemporaryFilesAreRemovedAndNoLinkIsFollowed)
{
    TestSupport::TempDirectory folder;
    // Thirty-two digits make a complete temporary name, and the look-alikes below are built by
    // spoiling it.
    const std::string digits(32, 'a'), kept = "the user's";
    // A name with a space, and one of U+FFFD, against which a name that is not UTF-8 must not match.
    for (const std::string name : {"Clip 01.aaf", "\xEF\xBF\xBD.aaf"}) {
        const std::wstring path = MXF::SDK::Platform::stringToWstring(folder.file(name));
        // The true leftover gets its name from temporaryPathOf itself, so the test follows the
        // naming of the code that saves.
        const std::string left = MXF::SDK::Platform::wstringToString(temporaryPathOf(path));
        TestSupport::writeFile(left, "left");
        // Each look-alike misses in one place: 31 digits, an ending after .tmp, 31 digits and a g,
        // the longer file name Clip 01.aaf.b, a byte that is not UTF-8, and last the saved file
        // itself. The fourth matters for the first name of the loop and the fifth for the second,
        // whose U+FFFD is what a lenient decoder would make of 0xFF.
        const std::string lookAlikes[] = {".vantrel-" + name + "." + digits.substr(1) + ".tmp",
                                          ".vantrel-" + name + "." + digits + ".tmp.aaf",
                                          ".vantrel-" + name + "." + digits.substr(1) + "g.tmp",
                                          ".vantrel-Clip 01.aaf.b." + digits + ".tmp",
                                          ".vantrel-\xFF.aaf." + digits + ".tmp",
                                          name};
        for (const std::string& lookAlike : lookAlikes)
            TestSupport::writeFile(folder.file(lookAlike), kept);
        // This name fits in full, so it is being a folder that has to keep it from removal.
        const std::string asFolder = ".vantrel-" + name + "." + digits + ".tmp";
        std::filesystem::create_directory(folder.file(asFolder));
        const TestSupport::TempDirectory elsewhere;
        const std::string target = elsewhere.file("master.aaf");
        TestSupport::writeFile(target, kept);
        // The link takes other digits than the folder because both lie side by side. Its target is
        // in another directory, where a removal that followed the link would destroy the master
        // file.
        const std::string asLink = folder.file(".vantrel-" + name + "." + std::string(32, 'B') + ".tmp");
        std::filesystem::create_symlink(target, asLink);

        const LeftTemporaries removed = removeLeftTemporaries(path);
        // The list has to hold exactly the one leftover. Comparing the whole vector also catches a
        // look-alike that was reported as removed.
        EXPECT_EQ(removed.removed, std::vector<std::wstring>{MXF::SDK::Platform::stringToWstring(left)});
        EXPECT_EQ(removed.unlisted, L"");
        EXPECT_FALSE(std::filesystem::exists(left));
        for (const std::string& lookAlike : lookAlikes)
            EXPECT_EQ(TestSupport::readFile(folder.file(lookAlike)), kept) << lookAlike;
        EXPECT_TRUE(std::filesystem::is_directory(folder.file(asFolder)));
        EXPECT_TRUE(std::filesystem::is_symlink(asLink));
        EXPECT_EQ(TestSupport::readFile(target), kept);
        // The TempDirectory outlives both rounds, so it is emptied and made again to give the
        // second name a fresh start.
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directory(folder.path());
    }
}

TEST(AAFFileTest, ReopenedClipHoldsTheSameMobs)
{
    const Filelist clip = makeClip();
    const std::unique_ptr<ContainerIF> container = CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(savedClip(clip));
    ASSERT_NE(container, nullptr);

    // The AAF describes the clip without holding its essence. Its kind code stays below 3, while
    // the atom files of the media tests answer 3 or more.
    EXPECT_FALSE(container->IsMediaFile());
    EXPECT_LT(container->GetKindCode(), 3u);
    EXPECT_EQ(container->GetMasterMobIDs(), std::vector<MobID>{clip.GetID()});
    EXPECT_EQ(container->GetPhysicalMobIDs(), std::vector<MobID>{clip.physicalMobDescription().mobID});
    const std::vector<MobID> fileMobs{clip.tracks()[0].ownerMobID(), clip.tracks()[1].ownerMobID()};
    // Both lists are sorted because the order in which the container lists its file mobs is not
    // part of the check. GetReferencedMobIDs further down is compared unsorted and so has to
    // follow the order of the tracks.
    std::vector<MobID> found = container->GetFileMobIDs();
    std::sort(found.begin(), found.end());
    std::vector<MobID> expected = fileMobs;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);

    const auto* master = dynamic_cast<const MasterMobIF*>(container->GetMob(clip.GetID()));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetName(), L"Interview");
    EXPECT_EQ(master->GetReferencedMobIDs(), fileMobs);
    EXPECT_EQ(master->GetPhysicalSourceMobID(), clip.physicalMobDescription().mobID);
    // The position is that of the tape's start and the clip's offset together: 900000 + 50 =
    // 900050 frames.
    EXPECT_EQ(master->GetTimeCode().Position64(), 10 * 3600 * 25 + 50);
    const std::optional<SlotID> sound = master->GetSlotID({TrackKind::Sound, 0});
    ASSERT_TRUE(sound.has_value());
    const std::vector<MediaSegment> segments = master->GetSegments(*sound);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].length, 100);
    // Seen from the master mob, the sound comes from the file mob of the second track. The tape
    // lies one step further and is reached through GetPhysicalSourceMobID.
    EXPECT_EQ(segments[0].sourceMobID, clip.tracks()[1].ownerMobID());
}

TEST(AAFFileTest, RegXMLExportNamesEachSourcePackageByItsUMID)
{
    const Filelist clip = makeClip();
    const std::unique_ptr<ContainerIF> container = CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(savedClip(clip));
    ASSERT_NE(container, nullptr);
    TestSupport::TempDirectory folder;
    TestSupport::writeFile(folder.file("export.xml"), container->ExportRegXML());
    // Wrapping the expression in string() makes xmllint print a bare value for names, counts and
    // text alike. One newline at the end is dropped if there is one, so the results compare
    // directly with literals.
    const auto xpathValue = [&](const std::string& xpath) {
        std::string value = outputOf("xmllint --xpath " + shellQuoted("string(" + xpath + ")") + " " +
                                     shellQuoted(folder.file("export.xml")));
        return value.ends_with('\n') ? value.substr(0, value.size() - 1) : value;
    };

    EXPECT_EQ(xpathValue("name(/*)"), "aaf:AAF");
    // Elements are matched by name() with their prefix because the command line binds no namespace
    // prefixes, and a plain aaf:Preface step would not resolve.
    const std::string packages =
        "/*/*[name()='aaf:Preface']/*[name()='aaf:ContentStorageObject']"
        "/*[name()='aaf:ContentStorage']/*[name()='aaf:Packages']/*[name()='aaf:SourcePackage']";
    // Three source packages carry both a uid and a descriptor: the picture's file mob, the sound's
    // file mob and the tape.
    EXPECT_EQ(xpathValue("count(" + packages + "[@*[name()='aaf:uid']]/*[name()='aaf:EssenceDescription'])"), "3");
    const std::wstring tape =
        clip.physicalMobDescription().mobID.umid().toString(MXF::SDK::Types::StringRepresentation::URN);
    // The length follows from the URN form: 15 characters of urn:smpte:umid:, 64 hex digits for 32
    // bytes, and 7 dots between eight groups, 86 in all.
    ASSERT_EQ(tape.size(), 86u);
    const std::string uid(tape.begin(), tape.end());
    EXPECT_EQ(xpathValue("count(" + packages + "[@*[name()='aaf:uid']='" + uid + "'])"), "1") << uid;
}

TEST(AAFFileTest, FileObjectShowsTheMasterMobsAsHostsAndPlugInsReadThem)
{
    // Beyond the first plane, a character takes two units.
    const Filelist clip = makeClip(L"Interview \U0001F3AC");
    const std::vector<std::uint8_t> bytes = savedClip(clip);
    // The objects are counted by reference: each one handed out through a pointer below is
    // released once by the test, in the reverse order of its making.
    IAAFFile* file = createAAFFile(bytes.data(), bytes.size());
    ASSERT_NE(file, nullptr);

    IAAFHeader* header = nullptr;
    ASSERT_EQ(file->GetHeader(&header), UzoResult_OK);
    IEnumAAFMobs* mobs = nullptr;
    ASSERT_EQ(header->GetMobs(kAAFMasterMob, &mobs), UzoResult_OK);
    IAAFMob* mob = nullptr;
    ASSERT_EQ(mobs->NextOne(&mob), UzoResult_OK);

    std::uint32_t size = 0;
    ASSERT_EQ(mob->GetNameBufLen(&size), UzoResult_OK);
    // The length is in bytes and includes the terminator: ten units for the word and its blank,
    // two for the character beyond the first plane and one terminator make 13 units, or 26 bytes.
    EXPECT_EQ(size, std::size(u"Interview \U0001F3AC") * 2);
    // The question marks make any unit that GetName leaves unwritten show in the comparison, the
    // terminator included.
    std::u16string name(size / 2, u'?');
    // A buffer one byte short, 25 for 26, has to be refused outright and not filled with a
    // shortened name.
    EXPECT_EQ(mob->GetName(name.data(), size - 1), UzoResult_SizeMismatch);
    ASSERT_EQ(mob->GetName(name.data(), size), UzoResult_OK);
    EXPECT_EQ(name, std::u16string(u"Interview \U0001F3AC", std::size(u"Interview \U0001F3AC")));

    // The stored order of the file: the material number's first three fields are little-endian.
    AAFMobID id{};
    ASSERT_EQ(mob->GetMobID(&id), UzoResult_OK);
    const std::uint8_t* umid = clip.GetID().buffer();
    // Index i gives the UMID byte expected at position i of the ID. The first 16 bytes keep their
    // places, and then a group of four and two groups of two are reversed: id.bytes[16] is
    // umid[19], id.bytes[20] is umid[21].
    constexpr int storedOrder[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     19, 18, 17, 16, 21, 20, 23, 22, 24, 25, 26, 27, 28, 29, 30, 31};
    for (int index = 0; index < 32; ++index)
        EXPECT_EQ(id.bytes[index], umid[storedOrder[index]]) << index;
    AAFTimeStamp created{};
    ASSERT_EQ(mob->GetCreateTime(&created), UzoResult_OK);
    EXPECT_EQ(created.year, clip.creationTime().year);
    EXPECT_EQ(created.second, clip.creationTime().second);
    mob->Release();

    // The pointer still holds the address of the mob just released, so the null check proves that
    // the enumerator clears it when nothing is left.
    EXPECT_EQ(mobs->NextOne(&mob), UzoResult_NotFound);
    EXPECT_EQ(mob, nullptr);
    mobs->Release();
    ASSERT_EQ(header->GetMobs(kAAFFileMob, &mobs), UzoResult_OK);
    int fileMobs = 0;
    for (; mobs->NextOne(&mob) == UzoResult_OK; ++fileMobs)
        mob->Release();
    EXPECT_EQ(fileMobs, 2);
    mobs->Release();
    header->Release();

    // Closing ends the use of the content but not the object's life: GetHeader has to fail in a
    // defined way, and the last reference is still given back with Release.
    EXPECT_EQ(file->Close(), UzoResult_OK);
    EXPECT_NE(file->GetHeader(&header), UzoResult_OK);
    file->Release();
}

/// Whatever the damage, the answer is a container, nothing, or the layer's own exception.
void expectOpensOrRefuses(const std::vector<std::uint8_t>& bytes, const std::string& what)
{
    try {
        const std::unique_ptr<ContainerIF> container = CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(bytes);
        // The export walks the opened content, so damage that opening alone did not run into gets
        // its chance to show.
        if (container)
            (void)container->ExportRegXML();
    } catch (const Exceptions::BaseException&) {
    } catch (const std::exception& other) {
        // Another standard exception is recorded with its round or cut in the text, and the
        // caller's loop goes on to the next damage.
        ADD_FAILURE() << what << ": " << other.what();
    }
}

TEST(AAFFileTest, DamagedPropertiesAreToldAsDamage)
{
    // The properties of the root: one entry, a strong reference of 64 bytes, whose value is missing.
    const std::vector<std::uint8_t> cut = {'L', 0x20, 1, 0, 2, 0, 0x22, 0, 0x40, 0};
    std::vector<std::uint8_t> bigEndian = cut;
    bigEndian.front() = 'B';
    const struct {
        const char* name;
        std::vector<std::uint8_t> properties;
        const wchar_t* message;
    } cases[] = {
        {"a value cut short", cut,
         L"The AAF file is damaged: Cannot read 64 bytes at offset 10 of a structure of 10 bytes."},
        {"another byte order", bigEndian,
         L"An object of the AAF file is not stored little-endian: the file is damaged, or of the big-endian order, "
         L"which is not read."},
    };
    for (const auto& [name, properties, message] : cases) {
        SCOPED_TRACE(name);
        // The tree goes through the layer's own compound file writer, so the file around the
        // streams is well formed and the refusal can be traced to the properties.
        const Storage::StorageTree root{.name = "Root Entry",
                                        .classID = Storage::ClassID(16),
                                        .streams = {{"properties", properties}, {"referenced properties", {}}}};
        const std::vector<std::uint8_t> bytes = Storage::writeCompoundFile(root, Storage::ClassID(16));
        try {
            CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(bytes);
            ADD_FAILURE() << "opened";
        } catch (const Exceptions::InvalidFile& damaged) {
            EXPECT_EQ(std::wstring(damaged.what()), message);
        }
    }
}

TEST(AAFFileTest, TruncatedOrDamagedFilesGiveTheLayersException)
{
    const std::vector<std::uint8_t> bytes = savedClip(makeClip());
    // The lengths sit on the borders of the format: nothing, the magic number alone, one byte
    // short of the 512-byte header, the header alone, the header and two sectors, half the file,
    // and all but the last byte.
    for (const std::size_t length : {std::size_t(0), std::size_t(8), std::size_t(511), std::size_t(512),
                                     std::size_t(1536), bytes.size() / 2, bytes.size() - 1}) {
        expectOpensOrRefuses({bytes.begin(), bytes.begin() + length}, "cut at " + std::to_string(length));
    }
    // The fixed seed makes a round number from a failure message enough to repeat the same damage.
    std::mt19937 random(8);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> damaged = bytes;
        // The mask runs from 1 to 255 and is never zero, so each flip changes its byte. Two flips
        // may still fall on the same byte.
        for (int flip = 0; flip < 4; ++flip)
            damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
        expectOpensOrRefuses(damaged, "round " + std::to_string(round));
    }
    std::vector<std::uint8_t> noise(bytes.size());
    for (std::uint8_t& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    // Noise alone would be turned away at the signature. With the first 512 bytes of the real file
    // in front, the reader goes on to follow sector numbers into random data.
    std::copy_n(bytes.begin(), 512, noise.begin());
    expectOpensOrRefuses(noise, "random sectors behind a sound header");
}

} // namespace
} // namespace Moravel14::Zuvo::Generic

namespace Moravel14::Zuvo::Generic {
namespace {

/// Where a compound file of 512-byte sectors keeps its tables, for damaging them on purpose.
struct CompoundLayout {
    static constexpr std::size_t sector = 512;
    static constexpr std::size_t entry = 128;

    // The layout keeps a reference and edits the caller's vector in place, so that vector has to
    // outlive it and must not be resized while a word is held.
    explicit CompoundLayout(std::vector<std::uint8_t>& file) : bytes(file) {}

    // The word is read and written in the machine's own byte order, so this needs a little-endian
    // host to match the file. An offset beyond the end throws from at().
    std::uint32_t& word(std::size_t offset) { return *reinterpret_cast<std::uint32_t*>(&bytes.at(offset)); }
    // Sector numbers start behind the header, which fills one sector here: sector 0 lies at 512
    // and sector 3 at 2048.
    std::size_t sectorOffset(std::uint32_t number) const { return (number + 1) * sector; }
    /// The entry of a sector's successor; the first FAT sector covers the first 128 sectors.
    std::uint32_t& next(std::uint32_t number) { return word(sectorOffset(word(0x4C)) + 4 * number); }
    // The header holds the directory's first sector at 0x30. Four entries fit a sector, so an
    // index of 4 or more is right as long as the directory's sectors lie one after the other.
    std::size_t directoryEntry(std::uint32_t index) { return sectorOffset(word(0x30)) + entry * index; }

    std::vector<std::uint8_t>& bytes;
};

TEST(AAFFileTest, CyclesInTheCompoundFilesTablesAreRefused)
{
    const std::vector<std::uint8_t> original = savedClip(makeClip());
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and get the file
        // through their argument.
        void (*damage)(CompoundLayout&);
    } cases[] = {
        {"directory chain loops", [](CompoundLayout& file) { file.next(file.word(0x30)) = file.word(0x30); }},
        {"root is its own child", [](CompoundLayout& file) { file.word(file.directoryEntry(0) + 0x4C) = 0; }},
        {"entry is its own sibling",
         [](CompoundLayout& file) {
             // At 0x4C the root names the entry at the top of its children's tree. That entry's
             // right sibling, at 0x48, is then made to point back to itself.
             const std::uint32_t child = file.word(file.directoryEntry(0) + 0x4C);
             file.word(file.directoryEntry(child) + 0x48) = child;
         }},
        {"entries are each other's siblings",
         [](CompoundLayout& file) {
             const std::uint32_t child = file.word(file.directoryEntry(0) + 0x4C);
             // The left sibling at 0x44 leads to the next entry and that one's right sibling leads
             // back, a ring of two that a check for self-reference alone would miss.
             file.word(file.directoryEntry(child) + 0x44) = child + 1;
             file.word(file.directoryEntry(child + 1) + 0x48) = child;
         }},
        {"mini stream loops",
         [](CompoundLayout& file) {
             // The start sector at 0x74 of the root's entry belongs to the mini stream, so the
             // loop hits the chain behind the small streams.
             const std::uint32_t start = file.word(file.directoryEntry(0) + 0x74);
             file.next(start) = start;
         }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = original;
        CompoundLayout layout(bytes);
        damage(layout);
        // A damage that wrote the value already there would test an intact file, so a change is
        // required first.
        ASSERT_NE(bytes, original);
        // The demand is stricter than in the tests with random damage: a cycle has to end in
        // InvalidFile, and neither an opened container nor another exception will do.
        EXPECT_THROW(CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(bytes), Exceptions::InvalidFile);
    }
}

} // namespace
} // namespace Moravel14::Zuvo::Generic

namespace Moravel14::Zuvo::Generic {
namespace {

/// Copies a storage, with its class ID, into another writer's file.
void copyStorage(GsfInfile* from, GsfOutfile* to)
{
    std::uint8_t classID[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(from), classID))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(to), classID);
    for (int i = 0; i < gsf_infile_num_children(from); ++i) {
        GsfInput* child = gsf_infile_child_by_index(from, i);
        // The library hands out streams as infiles too and gives them a child count of -1, so the
        // type check alone does not tell them apart. An empty storage counts 0 and is still copied
        // as a storage.
        const bool isStorage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        GsfOutput* copy = gsf_outfile_new_child(to, gsf_input_name(child), isStorage);
        if (isStorage)
            copyStorage(GSF_INFILE(child), GSF_OUTFILE(copy));
        else
            gsf_input_copy(child, copy);
        // A storage is closed after its children have been written into it. Both the copy and the
        // child are references that belong to this loop.
        gsf_output_close(copy);
        g_object_unref(copy);
        g_object_unref(child);
    }
}

/// The same file as another writer stores it, in sectors of 4096 bytes.
std::vector<std::uint8_t> withLargeSectors(const std::vector<std::uint8_t>& bytes)
{
    // The false leaves the bytes with the caller: the input only points to them, so they have to
    // stay alive until it is released.
    GsfInput* input = gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), false);
    GsfInfile* from = gsf_infile_msole_new(input, nullptr);
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* to = gsf_outfile_msole_new_full(memory, 4096, 64);
    copyStorage(from, to);
    // Closing the outer file writes its tables into the memory output, so the size and the bytes
    // are taken after it.
    gsf_output_close(GSF_OUTPUT(to));
    const std::uint8_t* start = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    // The bytes belong to the memory output and have to be copied before it is released.
    std::vector<std::uint8_t> copy(start, start + gsf_output_size(memory));
    for (gpointer object : {gpointer(to), gpointer(memory), gpointer(from), gpointer(input)})
        g_object_unref(object);
    return copy;
}

TEST(AAFFileTest, FilesOfLargeSectorsAreRead)
{
    const Filelist clip = makeClip();
    const std::vector<std::uint8_t> large = withLargeSectors(savedClip(clip));
    // Byte 30 of the header holds the sector size as a power of two: 12 for 4096, where 512 would
    // give 9. Without this check the test could pass on a file of small sectors.
    ASSERT_EQ(large.at(30), 12) << "the sector shift of 4096 bytes";

    const std::unique_ptr<ContainerIF> container = CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(large);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetMasterMobIDs(), std::vector<MobID>{clip.GetID()});
    EXPECT_EQ(container->GetFileMobIDs().size(), 2u);
    EXPECT_EQ(container->GetMob(clip.GetID())->GetName(), L"Interview");
    EXPECT_EQ(container->GetMob(clip.physicalMobDescription().mobID)->GetName(), L"TAPE 7");
}

} // namespace
} // namespace Moravel14::Zuvo::Generic

namespace Moravel14::Zuvo::Generic {
namespace {

/// Sends what is written to the standard error to a file for as long as it lives.
class StandardErrorCapture {
public:
    // The duplicate keeps the original destination reachable while descriptor 2 is pointed at the
    // file.
    explicit StandardErrorCapture(const std::string& path) : m_saved(dup(STDERR_FILENO))
    {
        // Text still buffered from before goes to the old destination and not into the capture.
        std::fflush(stderr);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        // Descriptor 2 now refers to the open file as well, so the first descriptor is no longer
        // needed.
        close(file);
    }
    ~StandardErrorCapture()
    {
        // Flushing comes before the switch back, or buffered messages would miss the file.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

private:
    int m_saved;
};

TEST(AAFFileTest, TheCompoundFileLibrarysWarningsAboutADamagedFileGoToTheLogAlone)
{
    constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
    const std::vector<std::uint8_t> bytes = savedClip(makeClip());
    const TestSupport::Recorder recorder;
    addLogAppender(recorder.shared);
    const TestSupport::TempDirectory folder;
    {
        // The inner scope ends the capture before the file is read and before failures are
        // reported, so those reach the real standard error.
        const StandardErrorCapture capture(folder.file("stderr"));
        // The mini stream, which holds the small streams, ends early: the library warns of each entry that it
        // cannot read, and gives those warnings no log domain.
        std::vector<std::uint8_t> damaged = bytes;
        CompoundLayout layout(damaged);
        // The first sector of the mini stream becomes its last, which leaves 512 bytes, or eight
        // small sectors of 64 bytes.
        layout.next(layout.word(layout.directoryEntry(0) + 0x74)) = endOfChain;
        expectOpensOrRefuses(damaged, "mini stream cut short");
        // The process's own messages without a domain are not the layer's.
        g_warning("a message of the host's own");
    }
    removeLogAppender(recorder.shared);

    const std::string printed = TestSupport::readFile(folder.file("stderr"));
    // The three checks belong together: the library's warning is missing from the standard error,
    // it is present in the log, and the host's own message took the opposite way.
    EXPECT_EQ(printed.find("Unable to get child"), std::string::npos) << printed;
    EXPECT_NE(printed.find("a message of the host's own"), std::string::npos) << printed;
    const std::vector<std::string> logged = recorder->messages();
    EXPECT_TRUE(
        std::ranges::any_of(logged, [](const std::string& line) { return line.starts_with("Unable to get child["); }))
        << logged.size() << " lines logged";
    EXPECT_TRUE(std::ranges::none_of(
        logged, [](const std::string& line) { return line.find("host's own") != std::string::npos; }));
}

} // namespace
} // namespace Moravel14::Zuvo::Generic

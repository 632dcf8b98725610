#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/Probe.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>

// A long-GOP cut rewrapped to OP1a starts at the key picture before the cut and may go on past its end for as long as
// its last pictures need; what a player plays must still be the cut: its sound on each track, and its length.

namespace {

using namespace TestSupport;
using Vantrel::AssetKind;

constexpr int cutStart = 17;
constexpr int cutLength = 10;
constexpr std::size_t bytesPerFrame = 1920 * 4;

struct CutCase {
    std::string name;
    ClipCoding coding;
    bool throughOpAtom;
};

std::string showName(const testing::TestParamInfo<CutCase>& info)
{
    return info.param.name;
}

/// The source's clip rewrapped by our own writer into OP-Atom files, returned in the order of the tracks.
std::vector<std::string> opAtomClipOf(const std::string& source, const TempDirectory& folder)
{
    const std::string clipFolder = folder.file("Clip01");
    HostJob job(source, clipFolder);
    job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    job.target().metaFilePath(wide(clipFolder).c_str());
    job.complete();
    return job.writtenFiles();
}

class LongGOPCut : public testing::TestWithParam<CutCase> {
protected:
    std::string source() const { return op1aClip({.coding = GetParam().coding, .frames = 30, .soundTracks = 2}); }

    /// Rewraps the cut from the source, or from its OP-Atom clip once that is made, to a new OP1a file.
    std::string rewrapCut(int start, const std::string& name)
    {
        const std::string target = folder.file(name);
        HostJob job(GetParam().throughOpAtom ? "" : source(), target);
        if (GetParam().throughOpAtom) {
            if (m_opAtomFiles.empty())
                m_opAtomFiles = opAtomClipOf(source(), folder);
            Vantrel::FileBasedAsset& input = job.job.setupFileBasedInput();
            input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
            input.metaFilePath(wide(folder.file("Clip01/Clip01.aaf")).c_str());
            for (const std::string& file : m_opAtomFiles)
                input.pushBackMediaFilePath(wide(file).c_str());
        }
        job.cut({start, 25}, {cutLength, 25});
        job.complete();
        progress = job.progress;
        reportedDuration = job.reportedDuration;
        return target;
    }

    const TempDirectory folder;
    /// What the host was told of the last cut.
    std::vector<std::uint64_t> progress;
    std::int64_t reportedDuration = 0;

private:
    std::vector<std::string> m_opAtomFiles;
};

TEST_P(LongGOPCut, PlaysTheCutsSoundOnEveryTrackOfTheRewrappedFile)
{
    const std::string target = rewrapCut(cutStart, "cut.mxf");
    expectDecodableMxf(target);

    const std::vector<std::string> sourceSound = soundChannels(source());
    const std::vector<std::string> played = playedSoundChannels(target);
    ASSERT_EQ(played.size(), 2u);
    for (std::size_t channel = 0; channel < played.size(); ++channel) {
        const std::string cut = sourceSound.at(channel).substr(cutStart * bytesPerFrame, cutLength * bytesPerFrame);
        // How long a file plays is not in question here, only that each track plays the cut's sound from its start.
        EXPECT_TRUE(played[channel].substr(0, cut.size()) == cut)
            << "track " << channel << ": " << played[channel].size() << " bytes played for " << cut.size();
    }
}

// The frames that the last pictures of the cut need after it, if written, lie beyond the end of every track, as the
// pictures before it lie before the origin, and the host's progress counts neither; no frame after them is written. The
// two in points need a different number of them from an OP1a source.
TEST_P(LongGOPCut, LastsExactlyAsLongAsTheCut)
{
    using namespace MXF::SDK::Metadata::Structural;
    using MXF::SDK::Templates::Rational64;
    for (const int start : {7, 17}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        const std::string target = rewrapCut(start, "cut" + std::to_string(start) + ".mxf");
        const MxfLayout layout(target);
        EXPECT_EQ(packageDurationInSeconds(layout.first<MaterialPackage>()), Rational64(cutLength, 25));
        for (const TimelineTrack* track : getAllEssenceTracks(layout.first<SourcePackage>())) {
            Rational64 begin;
            Rational64 end;
            ASSERT_TRUE(trackBoundsInSeconds(*track, begin, end));
            EXPECT_EQ(end, Rational64(cutLength, 25)) << "file package track " << track->trackID().value_or(0);
        }
        // MediaInfo counts the pictures ahead of the origin too.
        const std::int64_t origin = getAllEssenceTracks(layout.first<SourcePackage>()).at(0)->origin().value_or(0);
        EXPECT_EQ(mediaInfo(target, "Video;%Duration%"), std::to_string((origin + cutLength) * 40));
        // The body holds no more edit units than the cut's last pictures need, on any track: a player that plays to
        // the end of the essence, as ffmpeg does, would play the sound of any further one after the cut.
        const std::string units = std::to_string(picturesNeeded(source(), start - origin, start + cutLength));
        EXPECT_EQ(probe(target, "stream=nb_read_packets", "-count_packets"), units + " " + units + " " + units);
        EXPECT_EQ(reportedDuration, cutLength);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), std::uint64_t{cutLength});
        EXPECT_LE(*std::max_element(progress.begin(), progress.end()), std::uint64_t{cutLength});
    }
}

TEST(LongGOPCutIntoOpAtom, CountsTheCutAloneInItsProgress)
{
    const TempDirectory folder;
    const std::string clipFolder = folder.file("Clip01");
    HostJob job(op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .soundTracks = 2}), clipFolder);
    job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    job.target().metaFilePath(wide(clipFolder).c_str());
    job.cut({cutStart, 25}, {cutLength, 25});
    job.complete();
    EXPECT_EQ(job.reportedDuration, cutLength);
    ASSERT_FALSE(job.progress.empty());
    EXPECT_EQ(job.progress.back(), std::uint64_t{cutLength});
    EXPECT_LE(*std::max_element(job.progress.begin(), job.progress.end()), std::uint64_t{cutLength});
}

// Pictures decoded from the key picture before the in point are coded anew from the cut on: the sound, which the reader
// gives from that key picture too, loses as much, and the silence that makes up a pair has no pre-charge to lose.
TEST(LongGOPCutDecoded, PlaysTheCutsSoundFromItsFirstSample)
{
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .soundTracks = 1});
    const std::string sound = soundChannels(source).at(0);
    const TempDirectory folder;
    for (const int start : {7, 17}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        const std::string target = folder.file("cut" + std::to_string(start) + ".mxf");
        HostJob job(source, target);
        job.target().videoTemplate(L"ProRes 422-HQ - 1080i/25");
        job.cut({start, 25}, {cutLength, 25});
        job.complete();
        const std::vector<std::string> played = soundChannels(target);
        ASSERT_EQ(played.size(), 2u);
        EXPECT_TRUE(played[0] == sound.substr(start * bytesPerFrame, cutLength * bytesPerFrame))
            << played[0].size() << " bytes, from source byte " << sound.find(played[0].substr(0, bytesPerFrame));
        EXPECT_EQ(played[1], std::string(cutLength * bytesPerFrame, '\0'));
    }
}

// A Wave file has no pre-charge to play the sound from: that of the key picture before the in point is left out, and
// the file holds the cut's sound from its first sample for the cut's length.
TEST(LongGOPCutToWave, HoldsTheCutsSoundFromItsFirstSample)
{
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .soundTracks = 1});
    const std::string sound = soundChannels(source).at(0);
    const TempDirectory folder;
    for (const int start : {0, 7, 17}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        const std::string pattern = folder.file("cut" + std::to_string(start) + "_%d.wav");
        HostJob job(source, pattern);
        job.target().assetKind(AssetKind::WAVE_MEDIA_ASSET);
        job.cut({start, 25}, {cutLength, 25});
        job.complete();
        const std::string target = folder.file("cut" + std::to_string(start) + "_0.wav");
        const std::vector<std::string> played = soundChannels(target);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_TRUE(played[0] == sound.substr(start * bytesPerFrame, cutLength * bytesPerFrame))
            << played[0].size() << " bytes, from source byte " << sound.find(played[0].substr(0, bytesPerFrame));
        EXPECT_EQ(probe(target, "format=duration"), "0.400000");
    }
}

// At 30000/1001 the sound of the frames before the in point is the samples that the sequence gives them, not the
// clock rounded down: a Wave cut that left out 4804 samples for three frames, which hold 4805, started a sample early.
TEST(LongGOPCutToWave, HoldsTheCutsSoundFromTheInPointsOwnSampleAt30000Over1001)
{
    const std::string source =
        op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .rate = "30000/1001", .soundTracks = 1});
    const std::string sound = soundChannels(source).at(0);
    const auto byteOfFrame = [](int frame) { return std::size_t{4} * ((frame * 16016 + 5) / 10); };
    const TempDirectory folder;
    for (const int start : {13, 15, 16, 17}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        const std::string pattern = folder.file("cut" + std::to_string(start) + "_%d.wav");
        HostJob job(source, pattern);
        job.target().assetKind(AssetKind::WAVE_MEDIA_ASSET);
        job.cut({start * 1001, 30000}, {cutLength * 1001, 30000});
        job.complete();
        const std::string played = soundChannels(folder.file("cut" + std::to_string(start) + "_0.wav")).at(0);
        const std::string cut = sound.substr(byteOfFrame(start), byteOfFrame(start + cutLength) - byteOfFrame(start));
        EXPECT_TRUE(played == cut) << played.size() << " bytes, from source byte " << sound.find(played.substr(0, 4096))
                                   << " where the cut starts at " << byteOfFrame(start);
    }
}

// The frames before the in point begin where the source's sequence of frame sizes has them, but the cut's own sequence
// starts again at its first: from 22 the four frames before 26 hold 6407 samples, which the cut's first four give 6406.
// Whatever the target, the cut's sound must still start at the in point's own sample.
TEST(LongGOPCutAt30000Over1001, PlaysTheSoundFromTheInPointsOwnSampleWhereverThePreChargeStartsInTheSequence)
{
    const std::string source =
        op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 40, .rate = "30000/1001", .soundTracks = 1});
    const std::string sound = soundChannels(source).at(0);
    const auto byteOfFrame = [](int frame) { return std::size_t{4} * ((frame * 16016 + 5) / 10); };
    const TempDirectory folder;
    for (const int start : {16, 26}) {
        const std::string cut = sound.substr(byteOfFrame(start), byteOfFrame(start + cutLength) - byteOfFrame(start));
        const auto expectTheCut = [&](const std::string& played) {
            EXPECT_TRUE(played == cut) << played.size() << " bytes, from source byte "
                                       << sound.find(played.substr(0, 4096)) << " where the cut starts at "
                                       << byteOfFrame(start);
        };
        const std::string name = "cut" + std::to_string(start);
        const auto cutInto = [&](const std::string& target) {
            auto job = std::make_unique<HostJob>(source, target);
            job->cut({start * 1001, 30000}, {cutLength * 1001, 30000});
            return job;
        };
        SCOPED_TRACE("in point " + std::to_string(start));
        {
            SCOPED_TRACE("rewrapped");
            cutInto(folder.file(name + ".mxf"))->complete();
            expectTheCut(playedSoundChannels(folder.file(name + ".mxf")).at(0));
        }
        {
            SCOPED_TRACE("transcoded");
            const auto job = cutInto(folder.file(name + "_coded.mxf"));
            job->target().videoTemplate(L"XDCAM-HD 50 - 1080i/29.97");
            job->complete();
            expectTheCut(playedSoundChannels(folder.file(name + "_coded.mxf")).at(0));
        }
        {
            SCOPED_TRACE("into Wave");
            const auto job = cutInto(folder.file(name + "_%d.wav"));
            job->target().assetKind(AssetKind::WAVE_MEDIA_ASSET);
            job->complete();
            expectTheCut(soundChannels(folder.file(name + "_0.wav")).at(0));
        }
    }
}

struct UnindexedCase {
    std::string name;
    Clip clip;
    /// Where the file keeps the entries of its first edit units; without, it has no index.
    std::optional<std::uint32_t> indexedUnits = std::nullopt;
};

std::string showUnindexedName(const testing::TestParamInfo<UnindexedCase>& info)
{
    return info.param.name;
}

std::ostream& operator<<(std::ostream& out, const UnindexedCase& unindexed)
{
    return out << unindexed.name;
}

class LongGOPCutWithoutIndex : public testing::TestWithParam<UnindexedCase> {
protected:
    std::string cut(const std::string& source, int start, const std::string& name)
    {
        const std::string target = folder.file(name + std::to_string(start) + ".mxf");
        HostJob job(source, target);
        job.cut({start, 25}, {cutLength, 25});
        job.complete();
        return target;
    }

    const TempDirectory folder;
};

std::int64_t originOf(const std::string& file)
{
    using namespace MXF::SDK::Metadata::Structural;
    return getAllEssenceTracks(MxfLayout(file).first<SourcePackage>()).at(0)->origin().value_or(0);
}

// Where a file has no index, or one that ends before its essence, the pictures' own headers tell where the GOP of the
// in point starts and how far past the out point its last pictures reach: the cut stores, declares and plays what the
// cut of the same file with its whole index does, at an in point on a GOP's key picture, inside a GOP and in one that
// the out point ends too.
TEST_P(LongGOPCutWithoutIndex, StoresDeclaresAndPlaysWhatTheCutOfTheIndexedFileDoes)
{
    const std::string indexed = op1aClip(GetParam().clip);
    const std::string unindexed = folder.file("unindexed.mxf");
    const std::optional<std::uint32_t> kept = GetParam().indexedUnits;
    writeFile(unindexed, kept ? withIndexOfFirstUnits(readFile(indexed), *kept) : withoutIndex(readFile(indexed)));
    const std::vector<std::string> whole = pictureChecksums(indexed);
    for (const int start : {7, 12, 17}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        const std::string expected = cut(indexed, start, "indexed");
        const std::string target = cut(unindexed, start, "unindexed");
        expectDecodableMxf(target);
        EXPECT_EQ(originOf(target), originOf(expected));
        EXPECT_EQ(probe(target, "stream=nb_read_packets", "-count_packets"),
                  probe(expected, "stream=nb_read_packets", "-count_packets"));
        EXPECT_TRUE(streamPackets(target, 0) == streamPackets(expected, 0)) << "the pictures stored";
        const std::vector<std::string> played = pictureChecksums(target);
        const std::vector<std::string> wanted(whole.begin() + start, whole.begin() + start + cutLength);
        EXPECT_NE(std::search(played.begin(), played.end(), wanted.begin(), wanted.end()), played.end())
            << "the pictures of the cut, in order";
        EXPECT_EQ(playedSoundChannels(target), playedSoundChannels(expected));
    }
}

/// The bytes of an OP1a file whose picture of an edit unit has the coding type 0, which no picture has, and where that
/// byte lies in the file.
std::pair<std::string, std::size_t> withPictureOfNoCodingType(const std::string& file, std::size_t unit)
{
    constexpr std::size_t picturePlace = 2;
    constexpr std::size_t codingTypeByte = 5;
    constexpr char codingTypeBits = 0x38;
    const MxfLayout layout(file);
    const MxfLayout::Element& picture = *layout.elementsAt(picturePlace).at(unit);
    EXPECT_EQ(picture.value, streamPackets(file, 0).at(unit));
    const std::size_t header = picture.value.find(std::string("\0\0\1\0", 4));
    EXPECT_NE(header, std::string::npos);
    const std::size_t at = picture.valueOffset + header + codingTypeByte;
    std::string bytes = readFile(file);
    bytes[at] = static_cast<char>(bytes[at] & ~codingTypeBits);
    return {bytes, at};
}

// Without an index the order of the pictures comes from their headers, and one that cannot be read leaves unknown the
// order of its own group alone. A cut that reads none of that group is the cut of the file whose index describes
// it; one that would read it is refused, naming the damaged picture by its edit unit and the byte of the file.
TEST(LongGOPCutOfADamagedFileWithoutIndex, PassesAwayFromTheDamageAndNamesTheByteOfTheFileWhereItIsRead)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .soundTracks = 2});
    const auto [damaged, damageAt] = withPictureOfNoCodingType(source, 4);
    const std::string indexed = folder.file("indexed.mxf");
    const std::string unindexed = folder.file("unindexed.mxf");
    writeFile(indexed, damaged);
    writeFile(unindexed, withoutIndex(damaged));
    const auto cut = [&](const std::string& input, int start, int length, bool refused = false) {
        const std::string target = folder.file("cut" + std::to_string(start) + "-" + std::to_string(length) + "of" +
                                               std::filesystem::path(input).filename().string());
        HostJob job(input, target);
        job.cut({start, 25}, {length, 25});
        refused ? (void)job.run() : job.complete();
        return target;
    };
    for (const int start : {12, 14, 17}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        const std::string expected = cut(indexed, start, cutLength);
        const std::string target = cut(unindexed, start, cutLength);
        expectDecodableMxf(target);
        EXPECT_EQ(originOf(target), originOf(expected));
        EXPECT_TRUE(streamPackets(target, 0) == streamPackets(expected, 0)) << "the pictures stored";
        EXPECT_EQ(pictureChecksums(target), pictureChecksums(expected));
        EXPECT_EQ(playedSoundChannels(target), playedSoundChannels(expected));
    }
    // The analyser names the place where it found the header to end, a few bytes on.
    const std::wregex named(L"near byte (\\d+) of the file, in the picture of edit unit 4: ");
    for (const auto& [start, length] : {std::pair{5, 5}, {0, 30}, {10, 2}}) {
        SCOPED_TRACE("cut of " + std::to_string(length) + " at " + std::to_string(start));
        try {
            cut(unindexed, start, length, true);
            ADD_FAILURE() << "the cut was not refused";
        } catch (const Vantrel::Exceptions::MXFException& failure) {
            std::wsmatch found;
            const std::wstring message = failure.message();
            ASSERT_TRUE(std::regex_search(message, found, named)) << narrow(message);
            EXPECT_GE(std::stoull(found[1]), damageAt);
            EXPECT_LT(std::stoull(found[1]), damageAt + 16);
        }
    }
}

/// An index entry as ST 377-1 lays it out, up to its stream offset.
struct IndexEntryBytes {
    std::int8_t& temporalOffset;
    std::int8_t& keyFrameOffset;
    std::uint8_t& flags;
    char* streamOffset; ///< Big-endian, 8 bytes.
};

using IndexEntries = std::map<std::int64_t, IndexEntryBytes>;

/// The bytes of a file whose index entries, by edit unit, `change` has changed.
std::string withIndexEntries(const std::string& file, const std::function<void(IndexEntries&)>& change)
{
    constexpr std::uint16_t entryArrayTag = 0x3F0A;
    constexpr std::uint16_t startPositionTag = 0x3F0C;
    constexpr std::size_t itemHeader = 4;
    const auto bigEndian = [](const char* bytes, std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t at = 0; at < size; ++at)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at]);
        return value;
    };
    std::string bytes = readFile(file);
    const std::vector<std::uint64_t> arrays = localItemOffsets(bytes, entryArrayTag);
    const std::vector<std::uint64_t> starts = localItemOffsets(bytes, startPositionTag);
    EXPECT_FALSE(arrays.empty());
    EXPECT_EQ(arrays.size(), starts.size());
    // A segment that the footer repeats is changed alike.
    std::vector<IndexEntries> segments;
    for (std::size_t segment = 0; segment < std::min(arrays.size(), starts.size()); ++segment) {
        char* array = bytes.data() + arrays[segment] + itemHeader;
        const auto start = static_cast<std::int64_t>(bigEndian(bytes.data() + starts[segment] + itemHeader, 8));
        const std::uint64_t count = bigEndian(array, 4);
        const std::uint64_t size = bigEndian(array + 4, 4);
        IndexEntries& entries = segments.emplace_back();
        for (std::uint64_t entry = 0; entry < count; ++entry) {
            char* at = array + 8 + entry * size;
            entries.emplace(start + static_cast<std::int64_t>(entry),
                            IndexEntryBytes{reinterpret_cast<std::int8_t&>(at[0]),
                                            reinterpret_cast<std::int8_t&>(at[1]),
                                            reinterpret_cast<std::uint8_t&>(at[2]), at + 3});
        }
    }
    for (IndexEntries& entries : segments)
        change(entries);
    return bytes;
}

struct IndexLie {
    std::string name;
    std::function<void(IndexEntries&)> change;
    int decodingStart; ///< As the index has it.
};

// An index that contradicts the pictures would have a cut decoded from a picture that needs others, its frames not
// the source's; as other makers' writers do, the cut is refused, naming the edit unit, and nothing is written. The
// clip's open GOPs start at edit units 0, 10 and 22, and its B pictures follow their anchors.
TEST(LongGOPCutOfAFileWhoseIndexContradictsItsPictures, IsRefusedNamingTheEditUnit)
{
    const TempDirectory folder;
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .soundTracks = 2});
    const auto keyFramesFrom13To19 = [](IndexEntries& entries) {
        for (auto& [unit, entry] : entries) {
            if (unit >= 13 && unit < 20) {
                entry.keyFrameOffset = 0;
                entry.flags = MXF::SDK::IndexTables::IndexEntry::randomAccess;
            }
        }
    };
    const auto offsetsOfTheNextFrom10 = [](IndexEntries& entries) {
        for (auto& [unit, entry] : entries) {
            if (unit >= 10 && entries.contains(unit + 1))
                std::copy_n(entries.at(unit + 1).streamOffset, 8, entry.streamOffset);
        }
    };
    const IndexLie lies[] = {
        // The in point's picture is the B picture at 17, which a key frame does not precede.
        {"B pictures given as key frames", keyFramesFrom13To19, 17},
        // The key frame at 10 is found at the B picture stored after it.
        {"stream offsets of the edit unit after", offsetsOfTheNextFrom10, 10},
    };
    for (const IndexLie& lie : lies) {
        SCOPED_TRACE(lie.name);
        const std::string damaged = folder.file("damaged.mxf");
        writeFile(damaged, withIndexEntries(source, lie.change));
        const std::string target = folder.file("cut.mxf");
        HostJob job(damaged, target);
        job.cut({17, 25}, {cutLength, 25});
        EXPECT_THROW_MESSAGE(job.run(), Vantrel::Exceptions::MXFException,
                             L"The index gives the picture of edit unit " + std::to_wstring(lie.decodingStart) +
                                 L" as one from which decoding can start, but its own header gives it as predicted "
                                 L"from others: the index contradicts the pictures");
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    // A key frame whose own header is damaged is no sign that the index is wrong: the failure tells the damage.
    const std::string damaged = folder.file("damaged key frame.mxf");
    writeFile(damaged, withPictureOfNoCodingType(source, 10).first);
    HostJob job(damaged, folder.file("cut of damaged key frame.mxf"));
    job.cut({17, 25}, {cutLength, 25});
    try {
        job.run();
        ADD_FAILURE() << "the cut was not refused";
    } catch (const Vantrel::Exceptions::MXFException& failure) {
        const std::wstring message = failure.message();
        EXPECT_NE(message.find(L"the picture coding type is unknown"), std::wstring::npos) << narrow(message);
        EXPECT_EQ(message.find(L"the index contradicts"), std::wstring::npos) << narrow(message);
    }
}

// At 30000/1001 a frame holds no whole number of samples, and a file counts them in the sequence 1602, 1601, 1602,
// 1601, 1602 from its first edit unit (ST 299-1). Atoms of sound have no pre-charge: a cut of a clip's atoms is given
// silence for the pictures' pre-charge, which must be the samples of those frames in that sequence, or all of the cut's
// sound is out of step with its pictures.
TEST(LongGOPCutOfAtomsAt30000Over1001, PlaysTheCutsSoundFromTheFirstSampleOfItsFrame)
{
    using namespace MXF::SDK::Metadata::Structural;
    constexpr int frameSamples[] = {1602, 1601, 1602, 1601, 1602};
    constexpr std::size_t sampleSize = 4;
    const auto bytesBefore = [&](std::int64_t frames) {
        std::size_t samples = 0;
        for (std::int64_t frame = 0; frame < frames; ++frame)
            samples += frameSamples[frame % 5];
        return samples * sampleSize;
    };
    const std::string source = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .rate = "30000/1001"});
    const std::string sound = soundChannels(source).at(0);
    const TempDirectory folder;
    const std::vector<std::string> atoms = opAtomClipOf(source, folder);
    std::set<std::int64_t> origins;
    for (const int start : {7, 11, 12, 13, 14, 17}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        const std::string target = folder.file("cut" + std::to_string(start) + ".mxf");
        HostJob job("", target);
        Vantrel::FileBasedAsset& input = job.job.setupFileBasedInput();
        input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        input.metaFilePath(wide(folder.file("Clip01/Clip01.aaf")).c_str());
        for (const std::string& atom : atoms)
            input.pushBackMediaFilePath(wide(atom).c_str());
        job.cut({start * 1001, 30000}, {cutLength * 1001, 30000});
        job.complete();

        const std::int64_t origin =
            getAllEssenceTracks(MxfLayout(target).first<SourcePackage>()).at(0)->origin().value_or(0);
        origins.insert(origin);
        // The mono track gets a silent one beside it, as in the cuts above.
        const std::vector<std::string> stored = soundChannels(target);
        ASSERT_EQ(stored.size(), 2u);
        const std::size_t silence = bytesBefore(origin);
        // The last frame of the cut may end a sample apart from the source's (docs/limitations.md).
        const std::size_t played = bytesBefore(start + cutLength - 1) - bytesBefore(start);
        EXPECT_TRUE(stored[0].substr(0, silence) == std::string(silence, '\0')) << "pre-charge of " << origin;
        EXPECT_TRUE(stored[0].substr(silence, played) == sound.substr(bytesBefore(start), played))
            << "pre-charge of " << origin << ": the cut's sound lies at byte "
            << static_cast<std::int64_t>(sound.find(stored[0].substr(silence + 4096, 64))) - 4096
            << " of the source, not " << bytesBefore(start);
    }
    // Pre-charges of 2 and 4 frames hold a sample less than 2 and 4 frames at 1601.6 samples rounded up.
    EXPECT_TRUE(origins.count(2) || origins.count(4) || origins.count(7)) << "no pre-charge that shows it";
}

// At 30000/1001 the frames of a long-GOP cut's pre-charge hold the samples that the sequence of frame sizes gives them,
// 1602 for one and 20821 for thirteen: counted by the clock, rounded down, the sound of a cut whose pictures are coded
// anew would start a sample early, by the generic writer and the long-GOP flavours alike.
TEST(LongGOPCutDecoded, PlaysTheCutsSoundFromTheInPointsOwnSampleAt30000Over1001)
{
    const std::string source =
        op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 30, .rate = "30000/1001", .soundTracks = 1});
    const std::string sound = soundChannels(source).at(0);
    const auto byteOfFrame = [](int frame) { return std::size_t{4} * ((frame * 16016 + 5) / 10); };
    const TempDirectory folder;
    for (const wchar_t* label : {L"ProRes 422-HQ - 1080i/29.97", L"XDCAM-HD 50 - 1080i/29.97"}) {
        for (const int start : {13, 15}) {
            SCOPED_TRACE(narrow(label) + ", in point " + std::to_string(start));
            const std::string target = folder.file("cut" + std::to_string(start) + ".mxf");
            HostJob job(source, target);
            job.target().videoTemplate(label);
            job.cut({start * 1001, 30000}, {cutLength * 1001, 30000});
            job.complete();
            const std::string played = soundChannels(target).at(0);
            const std::string cut =
                sound.substr(byteOfFrame(start), byteOfFrame(start + cutLength) - byteOfFrame(start));
            EXPECT_TRUE(played == cut) << played.size() << " bytes, from source byte "
                                       << sound.find(played.substr(0, 4096)) << " where the cut starts at "
                                       << byteOfFrame(start);
        }
    }
}

using enum ClipCoding;

INSTANTIATE_TEST_SUITE_P(
    FfmpegClips, LongGOPCutWithoutIndex,
    testing::Values(
        UnindexedCase{"MPEG2OpenGOPs", {.coding = MPEG2HD422, .frames = 30, .soundTracks = 2}},
        UnindexedCase{
            "MPEG2ClosedGOPs",
            {.coding = MPEG2HD422, .frames = 30, .soundTracks = 2, .options = "-flags +ildct+ilme+cgop -g 15"}},
        UnindexedCase{"AVC", {.coding = AVCLongGOP, .frames = 30, .soundTracks = 2}},
        UnindexedCase{"AVCWithBPictures", {.coding = AVCLongGOP, .frames = 30, .soundTracks = 2, .options = "-bf 2"}},
        UnindexedCase{"MPEG2OpenGOPsIndexedInPart", {.coding = MPEG2HD422, .frames = 30, .soundTracks = 2}, 12},
        UnindexedCase{"AVCWithBPicturesIndexedInPart",
                      {.coding = AVCLongGOP, .frames = 30, .soundTracks = 2, .options = "-bf 2"},
                      12}),
    showUnindexedName);

INSTANTIATE_TEST_SUITE_P(FfmpegClips, LongGOPCut,
                         testing::Values(CutCase{"MPEG2FromOP1a", MPEG2HD422, false},
                                         CutCase{"AVCFromOP1a", AVCLongGOP, false},
                                         CutCase{"MPEG2FromOpAtom", MPEG2HD422, true},
                                         CutCase{"AVCFromOpAtom", AVCLongGOP, true}),
                         showName);

} // namespace

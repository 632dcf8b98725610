#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/Probe.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/FileBasedAsset.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

// A long-GOP MPEG-2 stream need not repeat its sequence header at every GOP. A cut whose in point falls in a GOP that
// has none, rewrapped or decoded, from an OP1a file or from the atoms of a master clip, still gives the uncut stream's
// pictures and sound from its first frame on; and a rewrapped one starts with the sequence header that others need.

namespace {

using namespace TestSupport;
using Vantrel::AssetKind;

constexpr int frames = 48;
constexpr int cutLength = 8;
constexpr std::size_t bytesPerFrame = 1920 * 4; ///< Of one channel as `soundChannels` decodes it.

struct Stream {
    const char* name;
    std::string options;
    /// In points that fall in a GOP without a sequence header, one of them at the GOP's start, and one that has it.
    std::vector<int> inPoints;
};

// ffmpeg's GOPs here: open ones of 12 pictures after a first of 10, whose I pictures are shown at 0, 12, 24 and 36;
// closed ones of 13, from 0, 13, 26 and 39. The sequence headers of the first and the fourth are kept.
const Stream streams[] = {
    {"OpenGOPs", "", {13, 23, 24, 25, 37}},
    {"ClosedGOPs", "-flags +ildct+ilme+cgop -g 15", {13, 24, 25, 26, 39}},
};

std::string showName(const testing::TestParamInfo<Stream>& info)
{
    return info.param.name;
}

std::string source(const Stream& stream)
{
    return op1aClip(
        {.coding = ClipCoding::MPEG2HD422, .frames = frames, .options = stream.options, .sequenceHeaderGOPs = {0, 3}});
}

std::ostream& operator<<(std::ostream& out, const Stream& stream)
{
    return out << stream.name;
}

/// Makes the job read the atoms of a master clip.
void readAtoms(HostJob& job, const std::vector<std::string>& atoms)
{
    Vantrel::FileBasedAsset& input = job.job.setupFileBasedInput();
    input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
    for (const std::string& atom : atoms)
        input.pushBackMediaFilePath(wide(atom).c_str());
}

class SequenceHeaderCut : public testing::TestWithParam<Stream> {
protected:
    /// Of the cut from `start`, into an OP1a file; `video` empty for a rewrap.
    std::string cut(int start, const std::wstring& video, bool fromAtoms = false)
    {
        const std::string target =
            folder.file("cut" + std::to_string(start) + (video.empty() ? "r" : "t") + (fromAtoms ? "a" : "") + ".mxf");
        HostJob job(fromAtoms ? "" : source(GetParam()), target);
        if (fromAtoms)
            readAtoms(job, atoms());
        job.target().videoTemplate(video.c_str());
        job.cut({start, 25}, {cutLength, 25});
        job.complete();
        return target;
    }

    /// The source's master clip, by our own writer, which keeps the stream as it is.
    const std::vector<std::string>& atoms()
    {
        if (m_atoms.empty()) {
            const std::string clipFolder = folder.file("Clip01");
            HostJob job(source(GetParam()), clipFolder);
            job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
            job.target().metaFilePath(wide(clipFolder).c_str());
            job.complete();
            m_atoms = job.writtenFiles();
            std::erase_if(m_atoms, [](const std::string& file) { return !file.ends_with(".mxf"); });
        }
        return m_atoms;
    }

    /// The pictures of the whole source transcoded as the cuts are, each coded alone.
    const std::vector<std::string>& transcodedWhole()
    {
        if (m_transcodedWhole.empty()) {
            HostJob job(source(GetParam()), folder.file("whole.mxf"));
            job.target().videoTemplate(transcodeLabel);
            job.complete();
            m_transcodedWhole = pictureChecksums(folder.file("whole.mxf"));
        }
        return m_transcodedWhole;
    }

    void expectRewrappedCut(int start, const std::string& target)
    {
        expectDecodableMxf(target);
        const std::string first = streamPackets(target, 0).at(0);
        EXPECT_EQ(first.substr(0, 4), std::string("\0\0\1\xB3", 4)) << "the first picture's sequence header";

        // ffmpeg shows the pictures of the pre-charge too, but not the leading ones of an open GOP that it cannot
        // decode: the cut's are a run among them.
        const std::vector<std::string> whole = pictureChecksums(source(GetParam()));
        ASSERT_EQ(whole.size(), std::size_t{frames});
        const std::vector<std::string> written = pictureChecksums(target);
        const std::vector<std::string> expected(whole.begin() + start, whole.begin() + start + cutLength);
        EXPECT_NE(std::search(written.begin(), written.end(), expected.begin(), expected.end()), written.end())
            << "the pictures of the cut, in order";
        expectSoundOfTheCut(start, playedSoundChannels(target));
    }

    void expectTranscodedCut(int start, const std::string& target)
    {
        ASSERT_EQ(transcodedWhole().size(), std::size_t{frames});
        const std::vector<std::string> expected(transcodedWhole().begin() + start,
                                                transcodedWhole().begin() + start + cutLength);
        EXPECT_EQ(pictureChecksums(target), expected);
        expectSoundOfTheCut(start, soundChannels(target));
    }

    /// The source's one track on the first, and the silence that the target adds to make a pair on the second.
    void expectSoundOfTheCut(int start, const std::vector<std::string>& played)
    {
        ASSERT_EQ(played.size(), 2u);
        const std::string whole = soundChannels(source(GetParam())).at(0);
        EXPECT_TRUE(played[0] == whole.substr(start * bytesPerFrame, cutLength * bytesPerFrame))
            << "the cut's sound, from its first sample: " << played[0].size() << " bytes";
        EXPECT_EQ(played[1], std::string(cutLength * bytesPerFrame, '\0'));
    }

    static constexpr const wchar_t* transcodeLabel = L"ProRes 422-HQ - 1080i/25";
    const TempDirectory folder;

private:
    std::vector<std::string> m_atoms;
    std::vector<std::string> m_transcodedWhole;
};

TEST_P(SequenceHeaderCut, RewrapsTheCutsPicturesWithTheHeaderInForce)
{
    for (const int start : GetParam().inPoints) {
        SCOPED_TRACE("in point " + std::to_string(start));
        expectRewrappedCut(start, cut(start, L""));
    }
}

TEST_P(SequenceHeaderCut, DecodesTheCutsPicturesAsTheUncutStreamsOwn)
{
    for (const int start : GetParam().inPoints) {
        SCOPED_TRACE("in point " + std::to_string(start));
        expectTranscodedCut(start, cut(start, transcodeLabel));
    }
}

TEST_P(SequenceHeaderCut, ReadsTheHeaderInForceFromTheAtomsOfAMasterClip)
{
    for (const int start : {GetParam().inPoints.at(0), GetParam().inPoints.at(2)}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        expectRewrappedCut(start, cut(start, L"", true));
        expectTranscodedCut(start, cut(start, transcodeLabel, true));
    }
}

// Some makers' atoms name their MPEG essence by a private container label, which tells nothing of its GOPs: the
// pictures' coding does, and their cuts start from the key picture of the in point's GOP all the same.
TEST_P(SequenceHeaderCut, CutsAtomsWhoseContainerIsPrivatelyLabelled)
{
    int relabelled = 0;
    for (const std::string& atom : atoms()) {
        const std::string bytes = readFile(atom);
        if (bytes.find(std::string("\0\0\1\xB3", 4)) == std::string::npos)
            continue;
        writeFile(atom, withPrivateMPEGContainer(bytes));
        ++relabelled;
    }
    ASSERT_EQ(relabelled, 1) << "the atom of the pictures";
    for (const int start : {GetParam().inPoints.at(1), GetParam().inPoints.at(3)}) {
        SCOPED_TRACE("in point " + std::to_string(start));
        expectRewrappedCut(start, cut(start, L"", true));
        expectTranscodedCut(start, cut(start, transcodeLabel, true));
    }
}

// The cut at 25 is decoded from the I picture shown at 24, which ffmpeg stores as unit 22 (after a first GOP of 10 and
// a second of 12), in a GOP without a sequence header. The decoder works a unit ahead; the failure still names the
// unit.
TEST(SequenceHeaderCutDamaged, FailsNamingTheDamagedUnitOfTheCodecsInput)
{
    const std::string source =
        op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = frames, .sequenceHeaderGOPs = {0, 3}});
    const std::vector<std::string> pictures = streamPackets(source, 0);
    const TempDirectory folder;
    for (const std::size_t damagedUnit : {std::size_t{26}, std::size_t{22}}) {
        SCOPED_TRACE("damaged unit " + std::to_string(damagedUnit));
        std::string damaged = readFile(source);
        const std::string& picture = pictures.at(damagedUnit);
        const std::size_t at = placeOfPacket(damaged, picture);
        ASSERT_NE(at, std::string::npos);
        // Among the first slices: pictures of a constant rate end in stuffing, which a decoder passes over.
        std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(at + 2000), 4000, '\xFF');
        writeFile(folder.file("damaged.mxf"), damaged);

        HostJob job(folder.file("damaged.mxf"), folder.file("cut.mxf"));
        job.target().videoTemplate(L"ProRes 422-HQ - 1080i/25");
        job.cut({25, 25}, {cutLength, 25});
        try {
            job.run();
            ADD_FAILURE() << "The job completed.";
        } catch (const Vantrel::Exceptions::CodecError& failure) {
            EXPECT_THAT(narrow(failure.message()),
                        testing::HasSubstr("The picture decoder failed. Edit unit " + std::to_string(damagedUnit - 22) +
                                           " of the codec's input: "));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FfmpegClips, SequenceHeaderCut, testing::ValuesIn(streams), showName);

} // namespace

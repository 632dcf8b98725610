/*
 * Each row of a table spoils one thing in a job that would otherwise work, and one loop checks
 * what the library throws for it: the error code and pieces of the message. SetUpTestSuite makes
 * the shared media once, so rows must not write to it; what a row may touch lies in the test's own
 * folder. For each row the loop builds a fresh HostJob, lets the row's setUp alter it, often
 * through the fixture's helpers, and runs it. Rows that push units leave threads in pushers, which
 * the loop joins before the next row starts.
 */
#include "tests/Support/CheckText.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/HostSamples.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/ISampleBasedPushInputAsset.h>
#include <Vantrel/ISourceCreationListener.h>
#include <Vantrel/InFileEditTargetAsset.h>
#include <Vantrel/KivInitializer.h>

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Mistakes that a host makes on its first day, each told in the library's own words: what is wrong, with which file,
// and by the status that the host guide gives for it.

namespace {

using namespace TestSupport;
using namespace Vantrel;
using DataIO::QVElementUnit;
using testing::HasSubstr;

/// A host that takes one track of the input.
class ChoosingTrack final : public ISourceCreationListener {
public:
    explicit ChoosingTrack(std::size_t index) : m_index(index) {}
    // Selects by the index it was made with, without asking how many tracks there are; a case
    // relies on that to name one past the end.
    void onSourceCreated(ITrackSelector& selector) override { selector.selectTrack(m_index); }

private:
    std::size_t m_index;
};

/// A host's sink that takes every unit and keeps none.
class DroppingSink final : public DataIO::IQVSink {
public:
    bool closed() const override { return m_closed; }
    void close() override { m_closed = true; }
    void writeUnit(QVElementUnit) override {}

private:
    // Atomic so that closed() can be asked on one thread while another closes the sink.
    std::atomic<bool> m_closed = false;
};

// Static members hold the media that the suite makes once; the others are made anew with each
// test, as GoogleTest builds a new fixture object for it.
class HostMistakes : public testing::Test {
protected:
    // Runs once before the suite's first test. The order inside matters: dvUnits are pulled from
    // dv, and the clip is written from it.
    static void SetUpTestSuite()
    {
        // Three frames at 25 a second, 3/25 s in all, and two tracks, one of pictures and one of
        // sound. Messages in the table quote these numbers, so a change here has to be carried
        // over to them.
        dv = op1aClip({.coding = ClipCoding::DV25, .frames = 3});
        mpeg2 = op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 3});
        dvUnits = pullAll(dv);
        // Six frames, because a case empties unit 3 and needs further units after it.
        avcUnits = pullAll(op1aClip({.coding = ClipCoding::AVCLongGOP, .frames = 6}));
        soundAtom = opAtomSoundClip({.coding = ClipCoding::DV25, .frames = 3});
        // Held by pointer so that TearDownTestSuite can end it at a chosen time, rather than at
        // the end of the process with the other statics.
        clip = new TempDirectory;
        HostJob job(dv, clip->file("Clip01"));
        job.target().assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        // An OP-Atom clip takes its folder as metaFilePath too; the media path was already given
        // as the HostJob's second argument.
        job.target().metaFilePath(wide(clip->file("Clip01")).c_str());
        job.complete();
        // Takes the first MXF file as the atom and one with _A01. in its name as the sound atom.
        // Should neither turn up, the strings stay empty, and the case that needs ourSoundAtom
        // asserts that it is not.
        for (const std::string& file : job.writtenFiles()) {
            if (file.ends_with(".mxf") && atom.empty())
                atom = file;
            if (file.ends_with(".mxf") && file.find("_A01.") != std::string::npos)
                ourSoundAtom = file;
        }
    }
    static void TearDownTestSuite()
    {
        delete std::exchange(clip, nullptr);
        dvUnits.reset();
        avcUnits.reset();
    }

    /// Each replaces what the job was given: a DV file as its input and a new OP1a file as its target.
    static void inputAt(HostJob& job, const std::wstring& path)
    {
        // HostJob was made with an input path already, so adding without clearing would give the
        // input two files.
        job.input().clearMediaFilePaths();
        job.input().pushBackMediaFilePath(path.c_str());
    }
    // Replaces kind and path but leaves the rest of the job's target as it was. For an OP-Atom
    // clip the folder goes into metaFilePath as well, since such a target has to name it in both
    // places.
    static void targetAt(HostJob& job, const std::wstring& path,
                         AssetKind kind = AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET)
    {
        job.target().assetKind(kind);
        job.target().clearMediaFilePaths();
        job.target().pushBackMediaFilePath(path.c_str());
        if (kind == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET)
            job.target().metaFilePath(path.c_str());
    }
    /// The job's input becomes the host's units of that description, which it gives on threads of its own.
    void push(HostJob& job, const PullingHost& pulled, std::vector<std::vector<QVElementUnit>> units)
    {
        // A push input takes the place of the file input that HostJob was made with. The
        // description tells the job what the tracks are, so it has to be the one that came with
        // the units.
        ISampleBasedPushInputAsset& input = job.job.setupSampleBasedPushInput(
            reinterpret_cast<const unsigned char*>(pulled.description.data()), pulled.description.size());
        // The units move into the member first, and the threads are started on the member and not
        // on the parameter, since they may go on reading after push() returns.
        pushed = std::move(units);
        pushers = pushAll(input, pushed);
    }
    /// The units with one of them replaced by those bytes.
    static std::vector<std::vector<QVElementUnit>> withUnit(const PullingHost& pulled, std::size_t track,
                                                            std::size_t unit, const std::string& bytes)
    {
        // Works on a copy: pulled is shared by the whole suite, and a spoilt unit left in it would
        // reach other cases.
        std::vector<std::vector<QVElementUnit>> units = pulled.units;
        // With no bytes to hold, the unit gets no buffer at all, rather than one buffer of length
        // 0.
        Core::Vector<DataIO::QVBufferHolder> buffers;
        if (!bytes.empty()) {
            buffers.push_back(DataIO::QVBufferHolder(bytes.size(), 0));
            std::copy(bytes.begin(), bytes.end(), buffers.back().ptr());
        }
        units[track][unit] = QVElementUnit(buffers, {});
        return units;
    }
    // Gives the clip a single media file, which is enough for a case about one atom and is itself
    // the mistake where an atom is left out. The new input replaces the one that HostJob set up.
    static void readClip(HostJob& job, const std::string& aaf, const std::string& media)
    {
        FileBasedAsset& input = job.job.setupFileBasedInput();
        input.assetKind(AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
        input.metaFilePath(wide(aaf).c_str());
        input.pushBackMediaFilePath(wide(media).c_str());
    }

    static inline std::string dv;
    static inline std::string mpeg2;
    static inline TempDirectory* clip = nullptr;
    static inline std::string atom;
    static inline std::string soundAtom;
    /// One that counts its file package in samples, as the library writes it.
    static inline std::string ourSoundAtom;
    /// What jobs over the DV file and over long-GOP AVC give a host, with the description of their tracks.
    static inline std::shared_ptr<PullingHost> dvUnits;
    static inline std::shared_ptr<PullingHost> avcUnits;
    // Made for the test alone, so what cases write here cannot reach the shared clip.
    const TempDirectory folder;
    // Has to stay untouched until the threads in pushers are joined, as they read from it.
    std::vector<std::vector<QVElementUnit>> pushed;
    // A thread that is still joinable when its std::thread is destroyed ends the process, so
    // whoever calls push() has to join these.
    std::vector<std::thread> pushers;
};

// One test serves the whole table, yet a failure in one row does not hide the others: the checks
// in the loop are of the EXPECT kind, and SCOPED_TRACE names the row.
TEST_F(HostMistakes, AreToldWithTheFileAndWhatIsWrongWithIt)
{
    // Longer than the 255 bytes that common Linux file systems allow a name, so the system itself
    // refuses it.
    const std::string longName(300, 'x');
    const std::string aaf = clip->file("Clip01/Clip01.aaf");
    const std::string edited = folder.file("edited.mxf");
    // A copy, so that the cases that edit in place have a file of their own as target, and mpeg2
    // stays as the measure to compare it with afterwards.
    writeFile(edited, readFile(mpeg2));
    const std::string taken = folder.file("taken");
    writeFile(taken, "a file");
    // Kept for the length of the test because descriptionBytes points into it and the lambdas use
    // that pointer later.
    const std::string description = dvUnits->description;
    const auto* const descriptionBytes = reinterpret_cast<const unsigned char*>(description.data());
    // Sets up an edit of a file by an input of the same coding. With the default input, the start
    // position is the one thing that can be wrong; the cases about sound channels pass position 0
    // and another input instead.
    const auto editedFrom = [&](HostJob& job, Core::Rational start, const std::string& input = mpeg2) {
        inputAt(job, wide(input));
        IInFileEditTargetAsset& target = job.job.setupInFileEditTarget(testProduct());
        target.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        target.pushBackMediaFilePath(wide(edited).c_str());
        target.setEditStartPosition(start);
    };

    struct Case {
        const char* mistake;
        // May throw by itself or only lead to a job that fails; the loop allows for both.
        std::function<void(HostJob&)> setUp;
        // Taken from an instance of the exception class, so a row names the class and no bare
        // number. It is this code that the loop compares, not the type of what was thrown.
        int code;
        // Pieces that must all occur in the message, in whatever order. A row gives several where
        // text that it cannot foresee stands between them, such as a track's ID.
        std::vector<std::wstring> says;
    };
    // Unless a row says otherwise, the job reads dv and writes out.mxf as OP1a, which works; a new
    // row should alter just one thing, so that its message has just one cause.
    const Case cases[] = {
        {"an http URL as the input",
         [](HostJob& job) { inputAt(job, L"http://example.com/in.mxf"); },
         Exceptions::InvalidValue("").errorCode(),
         {L"The input 'http://example.com/in.mxf' is a URL of the scheme 'http', which the library does not read or "
          L"write"}},
        {"an https URL as an OP-Atom target",
         [](HostJob& job) { targetAt(job, L"https://example.com/Clip01", AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET); },
         Exceptions::InvalidValue("").errorCode(),
         {L"The target 'https://example.com/Clip01' is a URL of the scheme 'https'"}},
        {"a folder as the input",
         [&](HostJob& job) { inputAt(job, wide(folder.path())); },
         Exceptions::IOError("").errorCode(),
         {L"Cannot open '" + wide(folder.path()) + L"' to read it: it is a folder, not a file."}},
        {"a folder as the target",
         [&](HostJob& job) { targetAt(job, wide(folder.path())); },
         Exceptions::IOError("").errorCode(),
         {L"Cannot open '" + wide(folder.path()) + L"' to write it: it is a folder, not a file."}},
        {"a file as an OP-Atom target folder",
         [&](HostJob& job) { targetAt(job, wide(taken), AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET); },
         Exceptions::IOError("").errorCode(),
         {L"The target's folder '" + wide(taken) + L"' is a file that is there already"}},
        {"a path that is no Unicode text",
         [&](HostJob& job) { inputAt(job, wide(folder.path()) + L"/in\xd800.mxf"); },
         Exceptions::InvalidValue("").errorCode(),
         {L"The input '" + wide(folder.path()) +
          L"/in\ufffd.mxf' holds a value that is no Unicode character, shown "
          L"here as U+FFFD: give each path as text of Unicode characters, as a conversion from UTF-8 makes it."}},
        {"an OP1a target of no file",
         [](HostJob& job) { job.target().clearMediaFilePaths(); },
         Exceptions::InvalidValue("").errorCode(),
         {L"An OP1a target is one file, and the target names 0 media files: give it the file's path as its one "
          L"media file path."}},
        {"an OP-Atom target of no folder",
         [&](HostJob& job) {
             // Sets both paths of the clip, then takes one back, so metaFilePath alone is missing.
             // The next row does the reverse.
             targetAt(job, wide(folder.file("clip")), AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
             job.target().metaFilePath(L"");
         },
         Exceptions::IOError("").errorCode(),
         {L"The OP-Atom target names no folder as its metaFilePath: give the clip's folder as both its "
          L"metaFilePath and its media file path."}},
        {"an OP-Atom target of no media folder",
         [&](HostJob& job) {
             // clearMediaFilePaths leaves metaFilePath in place, so here it is the media path that
             // is missing, and another exception class is expected.
             targetAt(job, wide(folder.file("clip")), AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET);
             job.target().clearMediaFilePaths();
         },
         Exceptions::InvalidValue("").errorCode(),
         {L"The OP-Atom target names no folder as its media file path: give the clip's folder as both its "
          L"metaFilePath and its media file path."}},
        {"a Wave pattern of two conversions",
         [&](HostJob& job) { targetAt(job, wide(folder.file("a%d%d.wav")), AssetKind::WAVE_MEDIA_ASSET); },
         Exceptions::InvalidValue("").errorCode(),
         {L"The Wave file name pattern '" + wide(folder.file("a%d%d.wav")) +
          L"' holds more than one conversion: give it one, such as %d, for the number of the channel."}},
        {"a Wave pattern of a string conversion",
         [&](HostJob& job) { targetAt(job, wide(folder.file("a%s.wav")), AssetKind::WAVE_MEDIA_ASSET); },
         Exceptions::InvalidValue("").errorCode(),
         {L"The Wave file name pattern '" + wide(folder.file("a%s.wav")) +
          L"' holds a conversion that is not of an integer: give it one such as %d, and write a % of the name as %%."}},
        {"an IMF target without its toggle",
         [&](HostJob& job) { targetAt(job, wide(folder.file("package")), AssetKind::IMF_MEDIA_ASSET); },
         Exceptions::OperationNotAllowed("").errorCode(),
         {L"Please check the ENABLE_IMF toggle"}},
        {"an IMF package as the input without its toggle",
         [](HostJob& job) { job.input().assetKind(AssetKind::IMF_MEDIA_ASSET); },
         Exceptions::OperationNotAllowed("").errorCode(),
         {L"IMF package reading is experimental and not enabled in the default configuration settings. Please check "
          L"the ENABLE_IMF toggle for more information."}},
        {"a JPEG 2000 target of interlaced pictures",
         [](HostJob& job) { job.target().videoTemplate(L"J2K HD - 1080i/25"); },
         Exceptions::InvalidFormat("").errorCode(),
         {L"Only progressive full frame media is allowed for J2K bitstream. JPEG 2000 is coded from progressive "
          L"pictures only"}},
        {"a media file path asked past the end",
         [](HostJob& job) { job.input().mediaFilePath(1); },
         Exceptions::IndexOutOfBounds("").errorCode(),
         {L"Trying to access an index to a media file path index that doesn't exist. There is no media file path 1: "
          L"the asset has 1, counted from 0."}},
        {"a null pointer as the AAF of a clip",
         [](HostJob& job) { job.input().metaFilePath(nullptr); },
         Exceptions::InvalidValue("").errorCode(),
         {L"Cannot set metaFilePath to NULLs. Give an empty text for none."}},
        {"a notification channel asked past the end",
         [](HostJob& job) { job.job.notificationChannel(0); },
         Exceptions::IndexOutOfBounds("").errorCode(),
         {L"Invalid notification channel index passed. The job has 0 notification channels, counted from 0."}},
        {"an edit in place of a Wave target",
         [&](HostJob& job) {
             // The kind is refused as such: the file named below it is an OP1a file that an edit
             // could take.
             IInFileEditTargetAsset& target = job.job.setupInFileEditTarget(testProduct());
             target.assetKind(AssetKind::WAVE_MEDIA_ASSET);
             target.pushBackMediaFilePath(wide(edited).c_str());
         },
         Exceptions::InvalidFormat("").errorCode(),
         {L"Asset kind Wave audio is not supported for in-file editing. An edit in place edits an OP1a file: give "
          L"the asset the kind SINGLE_ITEM_MXF_MEDIA_ASSET."}},
        {"a target name longer than the system takes",
         [&](HostJob& job) { targetAt(job, wide(folder.file(longName + ".mxf"))); },
         Exceptions::IOError("").errorCode(),
         {wide(longName), L"': File name too long."}},
        {"an OP-Atom target folder longer than the system takes",
         [&](HostJob& job) { targetAt(job, wide(folder.file(longName)), AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET); },
         Exceptions::IOError("").errorCode(),
         {wide(longName), L"': File name too long."}},
        {"an OP-Atom clip without its AAF",
         [&](HostJob& job) { readClip(job, folder.file("none.aaf"), atom); },
         Exceptions::IOError("").errorCode(),
         {L"Cannot open '" + wide(folder.file("none.aaf")) + L"' to read it: No such file or directory."}},
        {"an OP1a file as the AAF of a clip",
         [&](HostJob& job) { readClip(job, dv, atom); },
         Exceptions::IOError("").errorCode(),
         {L"'" + wide(dv) + L"' is not an AAF file"}},
        {"an atom of a clip as an OP1a file",
         [&](HostJob& job) { inputAt(job, wide(atom)); },
         Exceptions::InvalidFormat("").errorCode(),
         {L"such an atom is read with its clip's AAF, as an input of the kind ZUVO_MASTER_CLIP_MEDIA_ASSET."}},
        {"an OP-Atom clip with one of its atoms left out",
         [&](HostJob& job) { readClip(job, aaf, atom); },
         Exceptions::InvalidFormat("").errorCode(),
         {L"The clip's track with ID ", L" has no atom among the media files that the job gives"}},
        {"a missing atom of a clip",
         [&](HostJob& job) { readClip(job, aaf, folder.file("none.mxf")); },
         Exceptions::IOError("").errorCode(),
         {L"Cannot open '" + wide(folder.file("none.mxf")) + L"' to read it: No such file or directory."}},
        {"an OP1a file as an atom of a clip",
         [&](HostJob& job) { readClip(job, aaf, dv); },
         Exceptions::InvalidFormat("").errorCode(),
         {L"'" + wide(dv) + L"' is an MXF file of OP1a, not an OP-Atom atom"}},
        {"an OP1a file as an atom without an AAF",
         [&](HostJob& job) { readClip(job, "", dv); },
         Exceptions::InvalidFormat("").errorCode(),
         {L"'" + wide(dv) + L"' is an MXF file of OP1a, not an OP-Atom atom"}},
        {"an MXF target without the product that makes it",
         [&](HostJob& job) {
             // Called without testProduct(), which the edit targets are given; kind and path are
             // valid, so the product is all that is lacking.
             FileBasedAsset& target = job.job.setupFileBasedTarget();
             target.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
             target.pushBackMediaFilePath(wide(folder.file("out.mxf")).c_str());
         },
         Exceptions::OperationNotAllowed("").errorCode(),
         {L"The target's files name the product that made them, and the job gives none: give a UserProductInfo to "
          L"setupFileBasedTarget or to the run of the ChainManager."}},
        {"a cut that starts after the end",
         [](HostJob& job) {
             // An in point of 10 s and a duration of 1 s, against an input of 3 frames at 25 a
             // second, which ends at 0.12 s.
             job.cut({10, 1}, {1, 1});
         },
         Exceptions::IndexOutOfBounds("").errorCode(),
         {L"The cut starts at 10/1 s, where the input, of 3/25 s, has ended: give it an in point before the end."}},
        {"a cut whose in point has no denominator",
         [](HostJob& job) {
             job.cut({1, 0}, {1, 1});
         },
         Exceptions::InvalidValue("").errorCode(),
         {L"The cut's in point 1/0 s has a denominator of 0, which is no time: give its in point and its duration as "
          L"fractions of seconds whose denominators are not 0."}},
        {"a cut of 0/0 s",
         [](HostJob& job) {
             // The in point is valid here, so the message has to name the duration, where the row
             // above names the in point.
             job.cut({0, 1}, {0, 0});
         },
         Exceptions::InvalidValue("").errorCode(),
         {L"The cut's duration 0/0 s has a denominator of 0"}},
        {"an input of no kind",
         [](HostJob& job) { job.input().assetKind(AssetKind::UNKNOWN_MEDIA_ASSET); },
         Exceptions::NotImplemented("").errorCode(),
         {L"No chain manager reads the input '" + wide(dv) + L"': the asset is given no kind."}},
        {"DV written in place over MPEG-2",
         [&](HostJob& job) {
             // The input stays dv while the file to edit holds MPEG-2, and no start position is
             // set, so the coding is what gets refused.
             IInFileEditTargetAsset& target = job.job.setupInFileEditTarget(testProduct());
             target.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
             target.pushBackMediaFilePath(wide(edited).c_str());
         },
         Exceptions::InvalidFormat("").errorCode(),
         {L"The input's pictures are coded as ",
          L"an edit in place writes pictures of the file's own coding only; the target file is unchanged."}},
        {"an edit in place that runs past the end of the file",
         [&](HostJob& job) {
             // 2/25 s at 25 units a second is unit 2. Three units from there would end at 2 + 3 =
             // 5, and the file has 3.
             editedFrom(job, {2, 25});
         },
         Exceptions::InvalidValue("").errorCode(),
         {L"of 3 edit units from edit unit 2 runs past the end of the file, which holds 3 edit units: an edit "
          L"replaces units of the file and cannot lengthen it."}},
        {"an edit in place of more sound channels than the file's",
         [&](HostJob& job) {
             // Pictures of the right coding and length at position 0, so only the sound differs:
             // two channels against the file's one.
             editedFrom(job, {0, 1}, op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 3, .soundTracks = 2}));
         },
         Exceptions::InvalidStructure("").errorCode(),
         {L"source has 2 sound channels while target file has 1. An edit in place writes the file's own channels: "
          L"give it an input of as many, or fewer."}},
        {"an edit in place of fewer sound channels than the file's",
         [&](HostJob& job) {
             editedFrom(job, {0, 1}, op1aClip({.coding = ClipCoding::MPEG2HD422, .frames = 3, .soundTracks = 0}));
         },
         Exceptions::InvalidStructure("").errorCode(),
         {L"source has 0 sound channels while target file has 1. Give an input of as many channels, or turn the "
          L"setting AllowSilenceAudioTrackPatchInFileEdit on to write silence in the others."}},
        {"an edit in place that starts at 0/0 s",
         [&](HostJob& job) {
             editedFrom(job, {0, 0});
         },
         Exceptions::InvalidValue("").errorCode(),
         {L"The edit start position 0/0 s has a denominator of 0, which is no time: give it as a fraction of seconds "
          L"whose denominator is not 0."}},
        {"an edit in place that starts off the file's edit units",
         [&](HostJob& job) {
             // 1/50 s times 25 units a second is half a unit, which no edit can start at.
             editedFrom(job, {1, 50});
         },
         Exceptions::InvalidValue("").errorCode(),
         {L"start position 1/50 is not aligned to the master edit rate: 25/1. Give the start position in whole edit "
          L"units of the file."}},
        {"a sound atom as an OP1a file",
         [&](HostJob& job) { inputAt(job, wide(soundAtom)); },
         Exceptions::InvalidStructure("").errorCode(),
         {L"Physical Source track has edit rate 48000/1 which is different to other's 25/1. The file is an OP-Atom "
          L"atom of sound",
          L"such an atom is read as an OP-Atom clip, with its clip's AAF or without, as an input of the kind "
          L"ZUVO_MASTER_CLIP_MEDIA_ASSET."}},
        {"a sound atom that counts samples as an OP1a file",
         [&](HostJob& job) {
             // ASSERT_FALSE returns from this lambda only. The loop would then still run the job
             // with its unspoilt input and report that as a failure too.
             ASSERT_FALSE(ourSoundAtom.empty());
             inputAt(job, wide(ourSoundAtom));
         },
         Exceptions::InvalidFormat("").errorCode(),
         {L"The file is an OP-Atom atom of sound, whose file package counts its sound in samples at 48000/1 where its "
          L"material package counts frames at 25/1: such an atom is read as an OP-Atom clip, with its clip's AAF or "
          L"without, as an input of the kind ZUVO_MASTER_CLIP_MEDIA_ASSET."}},
        {"a Wave target of coded sound",
         [&](HostJob& job) {
             // The pattern is a good one, with a single integer conversion, so the refusal comes
             // from the coded sound.
             targetAt(job, wide(folder.file("coded%d.wav")), AssetKind::WAVE_MEDIA_ASSET);
             job.target().audioTemplate(L"MPEG-1 Layer II");
         },
         Exceptions::OperationNotAllowed("").errorCode(),
         {L"Wave target is only allowed for uncompressed audio. Give the target no audio label, or a PCM one, for "
          L"the sound to be written as PCM."}},
        {"a media-asset description that is no XML",
         [](HostJob& job) { job.job.setupSampleBasedPushInput(reinterpret_cast<const unsigned char*>("<Media"), 6); },
         Exceptions::IOError("").errorCode(),
         {L"XSLT transform failed. Check log for details. The input cannot be read: unexpected end of input "
          L"(line:1, col:7)."}},
        {"a description of another schema",
         [](HostJob& job) {
             // Well-formed XML with a root element that the schema does not take, so parsing
             // passes and validation fails, unlike the row above, whose text breaks off.
             const std::string other = "<?xml version=\"1.0\"?><AssetInfo/>";
             job.job.setupSampleBasedPushInput(reinterpret_cast<const unsigned char*>(other.data()), other.size());
         },
         Exceptions::ParseError("").errorCode(),
         {L"Errors occurred while validating XML. Check log for details. The media-asset description is not a "
          L"document of MediaAssetDescription.xsd: ",
          L"(line:1, col:"}},
        {"a track to push past the end",
         [&](HostJob& job) { job.job.setupSampleBasedPushInput(descriptionBytes, description.size()).trackSink(2); },
         Exceptions::IndexOutOfBounds("").errorCode(),
         {L"Requested trackIndex doesn't match the number of tracks provided in the MediaAssetDescription XML. There is "
          L"no track 2 to push: the media-asset description gives 2 tracks, counted from 0."}},
        {"a track to pull past the end",
         [&](HostJob& job) { job.job.setupSampleBasedPullTarget(descriptionBytes, description.size()).trackSource(2); },
         Exceptions::IndexOutOfBounds("").errorCode(),
         {L"Trying to retrieve an ISampleBasedPullOutputAsset track source for an index that doesn't exist. There is no "
          L"track 2 to pull: the target has 2 tracks, counted from 0."}},
        {"a sink for a pushed target's track past the end",
         [&](HostJob& job) {
             // The sink is a real one, so the index is the only mistake: of two tracks, 0 and 1
             // can be given a sink.
             job.job.setupSampleBasedPushTarget(descriptionBytes, description.size())
                 .setTrackSink(2, Core::makeShared<DroppingSink>());
         },
         Exceptions::IndexOutOfBounds("").errorCode(),
         {L"Cannot map track index '2' in SampleBasedPushOutputAsset as it is out of bounds. There is no track 2 to "
          L"give a sink: the target has 2 tracks, counted from 0."}},
        {"no sink for a pushed target's track",
         [&](HostJob& job) {
             // The reverse of the row above: track 1 exists, and the pointer to its sink is null.
             job.job.setupSampleBasedPushTarget(descriptionBytes, description.size())
                 .setTrackSink(1, DataIO::IQVSink_ptr());
         },
         Exceptions::InvalidElement("").errorCode(),
         {L"Invalid null sink being set to ISampleBasedPushOutputAsset. Track 1 was given no sink: give it one that "
          L"takes its units."}},
        {"a track to pull before the job has its tracks",
         [](HostJob& job) { job.job.setupSampleBasedPullTarget(IMediaAssetDescriptionListener_ptr()).trackSource(0); },
         Exceptions::InvalidState("").errorCode(),
         {L"Please wait for the listener event to be called."}},
        {"a pull that may not run ahead",
         [](HostJob& job) {
             job.job.setupSampleBasedPullTarget(IMediaAssetDescriptionListener_ptr()).setMaximumReadAhead(0);
         },
         Exceptions::InvalidValue("").errorCode(),
         {L"Cannot set read ahead to '0'. A value of '1' or greater is required."}},
        {"an empty long-GOP AVC sample",
         [&](HostJob& job) { push(job, *avcUnits, withUnit(*avcUnits, 0, 3, "")); },
         Exceptions::InvalidFormat("").errorCode(),
         {L"Received AVC payload that could not be interpreted correctly. Edit unit 3 of the AVC stream holds no "
          L"bytes, so the pictures after it would be read an edit unit "
          L"early."}},
        {"a PCM sample that ends inside a sample, into Wave files",
         [&](HostJob& job) {
             targetAt(job, wide(folder.file("pushed%d.wav")), AssetKind::WAVE_MEDIA_ASSET);
             // Sound unit 1 loses its first byte. A frame at 25 a second has 48000 / 25 = 1920
             // samples, 3840 bytes at 2 bytes each; 3839 remain, and dividing by the block align
             // of 2 leaves 1 over.
             push(job, *dvUnits, withUnit(*dvUnits, 1, 1, bytesOf(dvUnits->units[1][1]).substr(1)));
         },
         Exceptions::InvalidFormat("").errorCode(),
         {L"PCM audio slice of size 3839 is not aligned to the block align 2. Unit 1 that the host gave track 1 holds "
          L"no whole number of its samples of 2 bytes for all channels."}},
        {"a track chosen past the input's end",
         [](HostJob& job) { job.input().setSourceCreationListener(Core::makeShared<ChoosingTrack>(2)); },
         Exceptions::IndexOutOfBounds("").errorCode(),
         {L"Mapped track index 2 from selected source track indexes out of bounds in TrackSelectorDecorator. Only 2 "
          L"original input tracks are available. The source creation listener selected it, and tracks are counted "
          L"from 0 among those of the kinds that the target takes."}},
        {"a label with a space after it",
         [](HostJob& job) { job.target().videoTemplate(L"IEC-DV - 576i/25 "); },
         Exceptions::InvalidValue("").errorCode(),
         {L"Unsupported edit rate in Encoding label extension. The label gives '25 '."}},
        {"a class that the label's family lacks",
         [](HostJob& job) { job.target().videoTemplate(L"XDCAM-EX 50 - 1080i/25"); },
         Exceptions::InvalidLabel("").errorCode(),
         {L"Invalid labelClass for XDCAM_EX target computation. The label gives the class \"50\": XDCAM-EX codes at "
          L"35 and 25."}},
        {"a settings file that is not there",
         [&](HostJob&) {
             // Throws inside setUp, so the job is not run. The settings are reached through a
             // singleton and not through the job, which is why the lambda leaves its parameter
             // unnamed.
             Utilities::KivInitializer::getInstance().initializeSettings(wide(folder.file("settings.xml")));
         },
         Exceptions::ParseError("").errorCode(),
         {L"Failed to load initialization XML from '" + wide(folder.file("settings.xml")) +
          L"'. The file does not exist, is no regular file or its path is too long."}},
        {"the source's description before the run",
         [](HostJob& job) { job.manager().sourceEssenceInfo(); },
         Exceptions::InvalidState("").errorCode(),
         {L"Source essence info is not valid until chain manager run is completed."}},
        {"a second run of one manager",
         [](HostJob& job) { job.complete(); },
         Exceptions::OperationNotAllowed("").errorCode(),
         {L"Trying to run the ChainManager a second time: a manager runs once, so create another for the next run."}},
    };
    // A URL taken for a relative path would make folders where the process works: here, in the test's folder.
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    // Set back after the loop, since the working folder belongs to the process and later tests
    // would otherwise start in this one.
    std::filesystem::current_path(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mistake);
        // A new job for each row, as a manager runs once and a row may have replaced the input or
        // the target.
        HostJob job(dv, folder.file("out.mxf"));
        // Spans setUp as well as run(), because some mistakes are told by the setter, such as a
        // null metaFilePath, and others when the job runs. In the row about a second run, setUp
        // does the first run and the line after it the second.
        try {
            c.setUp(job);
            job.run();
            ADD_FAILURE() << "the job ran";
        } catch (const Exceptions::BaseException& failure) {
            const std::wstring message = failure.message();
            EXPECT_EQ(failure.errorCode(), c.code) << narrow(message);
            for (const std::wstring& part : c.says)
                EXPECT_THAT(message, HasSubstr(part));
            // No condition of the code, class or call of the library's own, such as "!m_started: " or
            // "analysed: " ahead of the sentence.
            expectNoCode(message);
        }
        // Joined while the job is still in scope, since the threads push into its input. exchange
        // empties the member, so the next row starts without threads; rows that push nothing have
        // none to join.
        for (std::thread& pusher : std::exchange(pushers, {}))
            pusher.join();
    }
    std::filesystem::current_path(workingFolder);
    // A URL read as a relative path would begin with a folder named after its scheme, colon
    // included.
    EXPECT_FALSE(std::filesystem::exists(folder.file("https:"))) << "a URL became a folder";
    // The rows about an edit in place share this target file, so one comparison at the end covers
    // them together.
    EXPECT_EQ(readFile(edited), readFile(mpeg2)) << "the refused edit changed the file";
    EXPECT_EQ(readFile(taken), "a file");
}

} // namespace

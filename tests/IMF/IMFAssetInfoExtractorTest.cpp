/*
 * Checks how an IMF package is read into an asset description and an edit list. Package writes a
 * composition and an asset map around one real MXF file, Extraction hands their paths to a job and
 * runs the extractor, and the tests then look at the returned AssetInfo, at the edit list left in
 * the session's container, or at the exception. The container belongs to the session that run()
 * makes, so run() comes before any look at it. Sessions borrowed from the container's session
 * manager are handed back at the end of each use. The fixture keeps the IMF feature switched on
 * around each test.
 */
#include "IMF/IMFAssetInfoExtractor.h"

#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditListMediaSession.h"
#include "EditList/EditListSessionManager.h"
#include "EditList/EditTrack.h"
#include "EditList/IEditSource.h"
#include "Kiv/DataIO/ConfinedFile.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "Op1a/MXFGrowingSourceStatus.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "Utilities/FeatureRegistry.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Features.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using IMF::IMFAssetInfoExtractor;
using Rational64 = MXF::SDK::Templates::Rational<long long>;
namespace Features = Utilities::Features;

// The asset map lists the track file under this ID and resource() refers to it by default, so the
// two documents agree unless a test passes another ID.
constexpr const char* trackFileId = "urn:uuid:11111111-2222-4333-8444-555555555555";

/// A package of hand-written documents around one OP1a file of ffmpeg's, whose resource is given.
class Package {
public:
    // Puts `resource` into one image sequence of one segment. A non-empty `segments` takes the
    // place of that whole segment, and `resource` is then ignored. `editRate` is the composition's
    // own rate, written as numerator, space, denominator.
    explicit Package(const std::string& resource, const std::string& segments = "",
                     const std::string& editRate = "24 1")
    {
        // Tests swap, shorten and remove this file, so the package gets a copy rather than the
        // fixture's clip itself.
        std::filesystem::copy_file(op1aClip({.coding = ClipCoding::ProRes, .frames = 4, .soundTracks = 0}),
                                   folder.file("v000000.mxf"));
        const std::string sequence = "<cc:MainImageSequence><Id>urn:uuid:00000000-0000-4000-8000-0000000000a1</Id>"
                                     "<TrackId>urn:uuid:00000000-0000-4000-8000-0000000000a2</TrackId>"
                                     "<ResourceList>" +
                                     resource + "</ResourceList></cc:MainImageSequence>";
        const std::string segment = "<Segment><Id>urn:uuid:00000000-0000-4000-8000-0000000000b1</Id><SequenceList>" +
                                    sequence + "</SequenceList></Segment>";
        // The `cc` prefix is declared here on the root element, and XML passed in as `segments`
        // relies on it for its sequence elements.
        writeFile(cpl(), "<CompositionPlaylist xmlns='http://www.smpte-ra.org/schemas/2067-3/2016' "
                         "xmlns:cc='http://www.smpte-ra.org/schemas/2067-2/2016'>"
                         "<Id>urn:uuid:00000000-0000-4000-8000-000000000001</Id>"
                         "<IssueDate>2026-01-01T00:00:00Z</IssueDate><ContentTitle>Title</ContentTitle>"
                         "<EditRate>" +
                             editRate + "</EditRate><SegmentList>" + (segments.empty() ? segment : segments) +
                             "</SegmentList></CompositionPlaylist>");
        writeAssetMap(folder.file("ASSETMAP.xml"), "v000000.mxf");
    }

    // `fields` is raw XML put in as it stands, so a caller decides whether the resource has an
    // EditRate of its own, a RepeatCount or an EntryPoint. Without an EditRate, the rate of the
    // composition applies.
    static std::string resource(const std::string& fields, const std::string& id = trackFileId)
    {
        return "<Resource><Id>urn:uuid:00000000-0000-4000-8000-0000000000c1</Id>" + fields +
               "<SourceEncoding>urn:uuid:00000000-0000-4000-8000-0000000000c2</SourceEncoding><TrackFileId>" + id +
               "</TrackFileId></Resource>";
    }

    // Static, so that a map can also be written outside a package. `chunk` goes into the XML
    // unescaped and unchecked, which lets tests name hostile or empty paths but rules out
    // characters such as `<` and `&`.
    static void writeAssetMap(const std::string& path, const std::string& chunk)
    {
        writeFile(path, "<AssetMap xmlns='http://www.smpte-ra.org/schemas/429-9/2007/AM'>"
                        "<Id>urn:uuid:00000000-0000-4000-8000-0000000000e1</Id><Creator>C</Creator>"
                        "<VolumeCount>1</VolumeCount><IssueDate>2026-01-01T00:00:00Z</IssueDate><Issuer>I</Issuer>"
                        "<AssetList><Asset><Id>" +
                            std::string(trackFileId) + "</Id><ChunkList><Chunk><Path>" + chunk +
                            "</Path></Chunk></ChunkList></Asset></AssetList></AssetMap>");
    }

    std::string cpl() const { return folder.file("cpl.xml"); }

    // Public, because tests add links, further asset maps and replacements beside the composition.
    const TempDirectory folder;
};

/// The session of an IMF input, its extraction and what the extraction left in the container.
struct Extraction {
    // The composition goes in as the meta file and the asset maps as media files, in the order
    // given, which is also the order in which they are searched. Empty strings and an empty list
    // are passed on as they are, so that tests can provoke the refusals.
    explicit Extraction(const std::string& cpl, const std::vector<std::string>& assetMaps)
    {
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(AssetKind::IMF_MEDIA_ASSET);
        input.metaFilePath(wide(cpl).c_str());
        for (const std::string& assetMap : assetMaps)
            input.pushBackMediaFilePath(wide(assetMap).c_str());
    }

    // May be called more than once: each call makes a new session from the job as it then stands
    // and drops the former one with its container, so references taken from an earlier container
    // must not be used afterwards.
    AssetInfo_ptr run()
    {
        // Kept in a member rather than a local, since the tests read the container after the
        // extraction has returned.
        session = std::make_unique<EditList::EditListMediaSession>(job);
        return IMFAssetInfoExtractor().extract(*session, false);
    }

    // Needs a run() before it, as `session` is null until then.
    EditList::EditListReadingObjectsContainer& container() { return session->getContainer(); }

    // Public, so that a test can set a cut or change the input between construction and run().
    // Declared before `session`, so it is destroyed after the session that was made from it.
    JobDefinition job;
    std::unique_ptr<EditList::EditListMediaSession> session;
};

class IMFReading : public testing::Test {
protected:
    // Members are initialised before the constructor's body runs, so `m_imf` has already switched
    // the feature on when the library is started.
    IMFReading() { startLibrary(); }

    const ScopedFeature m_imf{Features::ENABLE_IMF};
};

// Writes a package with the library itself and reads it back, in three steps: a clip is rewrapped
// with a physical source, the result is written as an IMF package, and the package is extracted
// with a cut set.
TEST_F(IMFReading, DescribesAWrittenPackageByItsTrackFiles)
{
    // Stays on for the writing and the reading alike; the check for multi-channel audio
    // information below depends on labels in the sound track files.
    const ScopedFeature labels(Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019);
    const TempDirectory folder;
    {
        // The IMF writer takes its channel labels from physical source tracks, so the clip is
        // first rewrapped under a preset that adds them. The scope ends this job before its output
        // serves as the source of the next.
        HostJob rewrap(op1aClip({.coding = ClipCoding::ProRes,
                                 .frames = 5,
                                 .soundTracks = 2,
                                 .bits = 24,
                                 .options = "-s 1920x1080 -aspect 16:9 -color_primaries bt709 -color_trc bt709 "
                                            "-colorspace bt709 -color_range tv -profile:v 3"}),
                       folder.file("source.mxf"));
        rewrap.target().presetsAndOverrides(
            presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>Encode Zuvo Physical "
                            "Source</TemplateName></ContainerConstraintTemplate></ContainerConstraints>")
                .c_str());
        rewrap.complete();
    }
    const TempDirectory packageFolder;
    HostJob writing(folder.file("source.mxf"), packageFolder.path());
    writing.target().assetKind(AssetKind::IMF_MEDIA_ASSET);
    writing.complete();
    // Refers into the result held by the manager of `writing`, so that job has to outlive the
    // extraction's set-up. A result of another asset type would make the cast throw and fail the
    // test.
    const auto& package = dynamic_cast<const FileBasedAsset&>(*writing.manager().result().outputMediaAsset(0));

    Extraction extraction(narrow(package.metaFilePath()), {narrow(package.mediaFilePath(0))});
    // The second value is a length, not an end: the cut starts one frame in, at 1/25 s, and lasts
    // two frames, so the clips below measure 2/25 s. As an end point it would leave 1/25 s.
    extraction.job.setCutInfo(Core::makeShared<InputMediaCut>(Core::Rational(1, 25), Core::Rational(2, 25)));
    const AssetInfo_ptr info = extraction.run();

    EXPECT_EQ(info->m_containerKind, AssetKind::IMF_MEDIA_ASSET);
    // Five frames at 25 per second make 5/25 = 1/5 s. The cut shows in the edit list but not in
    // the description.
    EXPECT_EQ(info->m_duration, Rational64(1, 5)) << "the whole composition, not the cut";
    // Ten hours at 25 frames a second, which is a count of 900000 frames.
    EXPECT_EQ(info->m_startTimecode, MXF::SDK::Utils::TimeCode(25, 10 * 3600 * 25, false));
    ASSERT_EQ(info->m_tracks.size(), 3u);
    EXPECT_EQ(info->m_tracks[0]->m_trackType, TrackInfo::ASSETINFO_TRACKTYPE_PICTURE);
    EXPECT_EQ(info->m_tracks[1]->m_trackType, TrackInfo::ASSETINFO_TRACKTYPE_SOUND);
    EXPECT_EQ(info->m_tracks[2]->m_trackType, TrackInfo::ASSETINFO_TRACKTYPE_SOUND);
    EXPECT_NE(info->m_multiChannelAudioInfo, nullptr) << "the sound track files carry labels";
    const auto& timecode = info->m_sourceInfo.m_physicalSourceTimecodeTrack;
    ASSERT_NE(timecode, nullptr);
    EXPECT_EQ(timecode->m_trackID, 1u);
    EXPECT_EQ(timecode->m_physicalTrackNumber, 1u);
    EXPECT_EQ(timecode->m_editRate, MXF::SDK::Templates::Rational32(25));
    EXPECT_EQ(timecode->m_timecode, info->m_startTimecode);
    // The timecode track is given although the physical source it stands under has a null ID.
    EXPECT_TRUE(info->m_sourceInfo.m_physicalSourceID->isNull());

    const EditList::EditListInfo& editList = *extraction.container().editListInfo();
    ASSERT_EQ(editList.tracksCount(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        const EditList::EditTrack_const_ptr track = editList.track(index);
        // The three edit tracks carry the same ID, so they are told apart by their index and not
        // by trackID().
        EXPECT_EQ(track->trackID(), UINT32_MAX);
        ASSERT_EQ(track->clipsCount(), 1u);
        EXPECT_EQ(track->clip(0)->length(), Rational64(2, 25)) << "trimmed to the cut";
        // Clips number tracks within their own source, so the third track of the edit list also
        // reads track 0.
        EXPECT_EQ(track->clip(0)->sourceTrackIndex(), 0u);
        // The track file stays registered, so that playing can open it again.
        auto& sessions = extraction.container().sourceSessionManager();
        const MediaSessionInternal_ptr source = sessions.querySourceSession(track->clip(0)->source()->id());
        EXPECT_NE(source, nullptr);
        // Each session that querySourceSession() lends is given back, here before the next track
        // asks for its own.
        sessions.returnSourceSession(source.get());
    }
    ASSERT_NE(extraction.container().mezzanineFormat(), nullptr);
    EXPECT_EQ(extraction.container().mezzanineFormat()->m_tracks.size(), 3u);
}

TEST_F(IMFReading, MakesEachClipTheWholeTrackFileAtTheResourcesRate)
{
    // Lengths come from the documents and not from the file, which holds four frames. 48 units at
    // 24 a second are 2 s; 25 at 30000/1001 are 25 × 1001 / 30000 = 1001/1200 s; 100 at the
    // resource's own 50 are 2 s, whatever the composition's 24 says. Zero units give an empty clip
    // rather than an error.
    const struct {
        std::string fields;
        std::string editRate;
        Rational64 length;
    } cases[] = {
        {"<IntrinsicDuration>48</IntrinsicDuration>", "24 1", {2, 1}},
        {"<IntrinsicDuration>25</IntrinsicDuration>", "30000 1001", {1001, 1200}},
        {"<EditRate>50 1</EditRate><IntrinsicDuration>100</IntrinsicDuration><EntryPoint>10</EntryPoint>"
         "<SourceDuration>20</SourceDuration><RepeatCount>1</RepeatCount>",
         "24 1",
         {2, 1}},
        {"<IntrinsicDuration>0</IntrinsicDuration>", "24 1", {0, 1}},
    };
    for (const auto& [fields, editRate, length] : cases) {
        SCOPED_TRACE(fields);
        const Package package(Package::resource(fields), "", editRate);
        Extraction extraction(package.cpl(), {package.folder.file("ASSETMAP.xml")});
        extraction.run();
        const EditList::EditClip_const_ptr clip = extraction.container().editListInfo()->track(0)->clip(0);
        EXPECT_EQ(clip->length(), length);
        // Holds for the third case too, whose EntryPoint of 10 would be 1/5 s at its rate: neither
        // EntryPoint nor SourceDuration trims the clip.
        EXPECT_EQ(clip->sourceStartTime(), Rational64(0, 1));
    }
}

TEST_F(IMFReading, FindsTrackFilesThroughTheFirstAssetMapThatListsThem)
{
    const Package package(Package::resource("<IntrinsicDuration>4</IntrinsicDuration>"));
    const TempDirectory elsewhere;
    // A relative path is taken from the composition's folder, whichever asset map gives it.
    Package::writeAssetMap(elsewhere.file("first.xml"), "v000000.mxf");
    // This map lists the same ID under an absolute path, which is refused when it is used. The
    // extraction can therefore succeed only if the first map settles the lookup.
    Package::writeAssetMap(elsewhere.file("second.xml"), "/nowhere/v000000.mxf");
    Extraction extraction(package.cpl(), {elsewhere.file("first.xml"), elsewhere.file("second.xml")});
    // Neither map lies beside the track file, so finding it shows that the relative path was not
    // resolved against the map's own folder.
    EXPECT_EQ(extraction.run()->m_tracks.size(), 1u);
}

TEST_F(IMFReading, OpensOnlyRegularFilesInsideThePackage)
{
    const Package package(Package::resource("<IntrinsicDuration>4</IntrinsicDuration>"));
    const std::string assetMap = package.folder.file("ASSETMAP.xml");
    const TempDirectory outside;
    std::filesystem::copy_file(package.folder.file("v000000.mxf"), outside.file("v000000.mxf"));
    // Climbs out of the package to a file that exists and is a readable clip, so a refusal cannot
    // come from a missing or broken target.
    const std::string outsideFromPackage =
        std::filesystem::relative(outside.file("v000000.mxf"), package.folder.path()).string();
    std::filesystem::create_symlink(outside.file("v000000.mxf"), package.folder.file("link.mxf"));
    // A relative link that stays inside, in contrast to absolute.mxf. It is tried at the end,
    // where the kernel can resolve beneath a folder.
    std::filesystem::create_symlink("v000000.mxf", package.folder.file("alias.mxf"));
    // An absolute link is followed through names outside the package even where it leads back in.
    std::filesystem::create_symlink(package.folder.file("v000000.mxf"), package.folder.file("absolute.mxf"));
    // Its target is not created, so the link leads to nothing. The table uses it both as the last
    // part of a path and as a folder on the way.
    std::filesystem::create_symlink(outside.file("later"), package.folder.file("dangling"));
    // Serves twice: as a path that is refused because it is a folder, and as a step in accepted
    // paths such as "sub/../v000000.mxf".
    std::filesystem::create_directory(package.folder.file("sub"));
    // Opening a pipe for reading normally blocks until a writer comes, so a reader that did not
    // look at the file type first could hang here.
    ASSERT_EQ(::mkfifo(package.folder.file("fifo.mxf").c_str(), 0600), 0);

    const auto backslashed = [](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    };
    // Backslashes count as separators, so each Windows-style spelling earns the same refusal as
    // its slashed form. An absolute path is refused even when it names the package's own track
    // file.
    const struct {
        std::string path;
        const wchar_t* refusal;
    } refused[] = {
        {"../../../../../../etc/passwd", L"which leads outside the folder '"},
        {outsideFromPackage, L"which leads outside the folder '"},
        {"link.mxf", L"which leads outside the folder '"},
        {"..\\..\\..\\..\\..\\..\\etc\\passwd", L"which leads outside the folder '"},
        {"sub\\..\\" + backslashed(outsideFromPackage), L"which leads outside the folder '"},
        {"\\etc\\passwd", L"which is absolute"},
        {"/etc/passwd", L"which is absolute"},
        {"/dev/zero", L"which is absolute"},
        {"/proc/self/fd/0", L"which is absolute"},
        {package.folder.file("v000000.mxf"), L"which is absolute"},
        {"fifo.mxf", L"which is not a regular file"},
        {"absolute.mxf", L"which leads outside the folder '"},
        {"dangling", L"which leads through a link to nothing"},
        {"dangling/v000000.mxf", L"which leads through a link to nothing"},
        {"sub", L"which is not a regular file"},
        {"", L"which is empty"},
    };
    for (const auto& [path, refusal] : refused) {
        SCOPED_TRACE(path);
        Package::writeAssetMap(assetMap, path);
        // The message has to name the asset map and quote the path as the document spells it,
        // backslashes included, rather than in a resolved form.
        EXPECT_THROW_MESSAGE(Extraction(package.cpl(), {assetMap}).run(), Exceptions::OperationNotAllowed,
                             L"The document '" + wide(assetMap) + L"' names the path '" + wide(path) + L"', " +
                                 refusal);
    }

    // A URL is a file name like any other: nothing is fetched.
    Package::writeAssetMap(assetMap, "ftp://127.0.0.1/v000000.mxf");
    // The expected name is the package folder followed by the URL with its doubled slash folded
    // into one, which shows that the text was taken as a relative path to a file that is not
    // there.
    EXPECT_THROW_MESSAGE(Extraction(package.cpl(), {assetMap}).run(), Exceptions::BaseException,
                         wide(package.folder.file("ftp:/127.0.0.1/v000000.mxf")));

    // Where the kernel cannot resolve beneath a folder, no link is followed, not even one that stays inside.
    std::vector<const char*> inside = {"sub/../v000000.mxf", "./v000000.mxf", "sub\\..\\v000000.mxf"};
    if (Kiv::DataIO::kernelResolvesBeneath())
        inside.push_back("alias.mxf");
    for (const char* path : inside) {
        SCOPED_TRACE(path);
        Package::writeAssetMap(assetMap, path);
        // One track in the description means that the path led to the MXF file and that it was
        // read.
        EXPECT_EQ(Extraction(package.cpl(), {assetMap}).run()->m_tracks.size(), 1u);
    }
}

TEST_F(IMFReading, PlaysOnlyTheTrackFileThatWasCheckedInsideThePackage)
{
    // Whoever may write the package could put something else in the place of a track file once it has been checked:
    // the composition opens its track files again for every session that plays them.
    namespace fs = std::filesystem;
    const TempDirectory outside;
    const std::string elsewhere = outside.file("v000000.mxf");
    // Builds the replacement under a spare name and renames it over the track. The rename replaces
    // the name in one step, while making a link or pipe directly at `track` would fail because the
    // name is taken.
    const auto replaceBy = [](const std::string& track, const std::function<void(const std::string&)>& make) {
        make(track + ".new");
        fs::rename(track + ".new", track);
    };
    const struct {
        const char* name;
        std::function<void(const std::string& track)> swap;
    } swaps[] = {
        {"a link out",
         [&](const std::string& track) {
             replaceBy(track, [&](const std::string& made) { fs::create_symlink(elsewhere, made); });
         }},
        {"another file",
         [&](const std::string& track) {
             // The replacement is a readable copy of the same fixture clip, so it can be refused
             // only for being a different file, not for what it contains.
             replaceBy(track, [&](const std::string& made) { fs::copy_file(elsewhere, made); });
         }},
        {"a pipe",
         [&](const std::string& track) {
             // A failed ASSERT leaves just this lambda. The rename that follows then finds no file
             // to move and throws, so the test still stops.
             replaceBy(track, [&](const std::string& made) { ASSERT_EQ(::mkfifo(made.c_str(), 0600), 0); });
         }},
    };
    for (const auto& [name, swap] : swaps) {
        SCOPED_TRACE(name);
        const Package package(Package::resource("<IntrinsicDuration>4</IntrinsicDuration>"));
        // Copied on the first pass and reused later, because copy_file() throws when its target
        // exists. It has to come before the swap, which takes the original away.
        if (!fs::exists(elsewhere))
            fs::copy_file(package.folder.file("v000000.mxf"), elsewhere);
        Extraction extraction(package.cpl(), {package.folder.file("ASSETMAP.xml")});
        // The extraction checks the track file and registers its session, so the swap has to come
        // after it.
        extraction.run();
        swap(package.folder.file("v000000.mxf"));

        const EditList::EditSourceID& id = extraction.container().editListInfo()->track(0)->clip(0)->source()->id();
        EditList::EditListSessionManager& sessions = extraction.container().sourceSessionManager();
        // The first is the session that read the file as it was checked; the second opens it anew.
        const MediaSessionInternal_ptr checked = sessions.querySourceSession(id);
        // Both sessions are held at once, so that the second query cannot be answered with the
        // first session.
        const MediaSessionInternal_ptr anew = sessions.querySourceSession(id);
        // The refusal comes when the new session is read, not when it is handed out by the query
        // above.
        EXPECT_THROW_MESSAGE(Op1a::MXFAssetInfoExtractor().extract(*anew, false), Exceptions::OperationNotAllowed,
                             L"is no longer the one checked inside the folder '");
        sessions.returnSourceSession(anew.get());
        sessions.returnSourceSession(checked.get());
    }

    // A package left as it was checked plays its track file in any session.
    const Package package(Package::resource("<IntrinsicDuration>4</IntrinsicDuration>"));
    Extraction extraction(package.cpl(), {package.folder.file("ASSETMAP.xml")});
    extraction.run();
    const EditList::EditSourceID& id = extraction.container().editListInfo()->track(0)->clip(0)->source()->id();
    EditList::EditListSessionManager& sessions = extraction.container().sourceSessionManager();
    const MediaSessionInternal_ptr checked = sessions.querySourceSession(id);
    const MediaSessionInternal_ptr anew = sessions.querySourceSession(id);
    // The same steps without a swap succeed, so the refusals above come from the replaced file and
    // not from opening a second session.
    EXPECT_EQ(Op1a::MXFAssetInfoExtractor().extract(*anew, false)->m_tracks.size(), 1u);
    sessions.returnSourceSession(anew.get());
    sessions.returnSourceSession(checked.get());
}

TEST_F(IMFReading, TakesATrackFileThatLostItsFooterAsCutShortRatherThanStillGrowing)
{
    const Package package(Package::resource("<IntrinsicDuration>4</IntrinsicDuration>"));
    const std::string track = package.folder.file("v000000.mxf");
    const std::string bytes = readFile(track);
    // Keeps the first nine tenths, so 1000 bytes would become 900. An MXF file has its footer at
    // the end, and that is lost together with the last of the essence.
    writeFile(track, bytes.substr(0, bytes.size() * 9 / 10));
    Extraction extraction(package.cpl(), {package.folder.file("ASSETMAP.xml")});
    // Has to succeed on the shortened file: an exception here fails the test.
    extraction.run();

    const EditList::EditSourceID& id = extraction.container().editListInfo()->track(0)->clip(0)->source()->id();
    EditList::EditListSessionManager& sessions = extraction.container().sourceSessionManager();
    // The second session opens the file anew, as an inner chain does.
    const MediaSessionInternal_ptr described = sessions.querySourceSession(id);
    const MediaSessionInternal_ptr anew = sessions.querySourceSession(id);
    auto& file = dynamic_cast<Op1a::Op1aReadingObjectsContainer&>(anew->getContainer());
    EXPECT_FALSE(DataIO::isGrowing(file.getMXFGrowingSourceStatus()));
    sessions.returnSourceSession(anew.get());
    sessions.returnSourceSession(described.get());
}

TEST_F(IMFReading, RefusesWhatTheNarrowReaderCannotPlay)
{
    const std::string good = Package::resource("<IntrinsicDuration>4</IntrinsicDuration>");
    // The segment that Package would build by itself, spelled out so that it can be given twice.
    const std::string segment = "<Segment><Id>urn:uuid:00000000-0000-4000-8000-0000000000b1</Id><SequenceList>"
                                "<cc:MainImageSequence><Id>urn:uuid:00000000-0000-4000-8000-0000000000a1</Id>"
                                "<TrackId>urn:uuid:00000000-0000-4000-8000-0000000000a2</TrackId><ResourceList>" +
                                good + "</ResourceList></cc:MainImageSequence></SequenceList></Segment>";
    // Differs from the accepted form in its sequence element alone, so the refusal must be about
    // the kind of sequence.
    const std::string subtitles =
        "<Segment><Id>urn:uuid:00000000-0000-4000-8000-0000000000b1</Id><SequenceList><cc:SubtitlesSequence>"
        "<Id>urn:uuid:00000000-0000-4000-8000-0000000000a1</Id><TrackId>urn:uuid:00000000-0000-4000-8000-0000000000a2"
        "</TrackId><ResourceList>" +
        good + "</ResourceList></cc:SubtitlesSequence></SequenceList></Segment>";
    // The refusal names the composition too, which the IMF layer knows by its id alone.
    const auto throwsFor = [](const Package& package, const std::wstring& message) {
        // Extracts twice, since each macro checks one part of the message: first the reason, then
        // the path of the composition. run() starts a new session each time, so the first failure
        // does not carry over.
        Extraction extraction(package.cpl(), {package.folder.file("ASSETMAP.xml")});
        EXPECT_THROW_MESSAGE(extraction.run(), Exceptions::BaseException, message);
        EXPECT_THROW_MESSAGE(extraction.run(), Exceptions::BaseException, L"'" + wide(package.cpl()) + L"'");
    };
    throwsFor(Package(good, segment + segment),
              L"IMFAssetInfoExtractor doesn't support CompositionPlaylists having more than 1 Segment.");
    throwsFor(Package(good, subtitles), L"only supports Sequences of MAIN_IMAGE, MAIN_AUDIO or ANCILLARY_DATA type.");
    // A count of 2 is refused, while the explicit count of 1 in the earlier table of lengths is
    // accepted.
    throwsFor(Package(Package::resource("<IntrinsicDuration>4</IntrinsicDuration><RepeatCount>2</RepeatCount>")),
              L"Vantrel doesn't support TrackFileResource having RepeatCount other than 1.");
    throwsFor(Package(Package::resource("<EditRate>0 1</EditRate><IntrinsicDuration>4</IntrinsicDuration>")),
              L"TrackFileResource's EditRate shall be greater than 0. The Resource "
              L"'urn:uuid:00000000-0000-4000-8000-0000000000c1' gives 0/1.");
    // A composition at 0/1 was taken where its resources had rates of their own, and named as a resource's fault
    // where they had not.
    const std::string ownRate = Package::resource("<EditRate>24 1</EditRate><IntrinsicDuration>4</IntrinsicDuration>");
    // Tried with and without a rate on the resource, so that the composition's own rate is checked
    // even where nothing would be computed from it.
    for (const std::string& resource : {good, ownRate})
        throwsFor(Package(resource, "", "0 1"), L"CompositionPlaylist's EditRate shall be greater than 0. The "
                                                L"CompositionPlaylist 'urn:uuid:00000000-0000-4000-8000-000000000001' "
                                                L"gives 0/1.");
    // Has a name because the expected message contains its path. A zero denominator is reported
    // against the element in the document, unlike the zero numerator above, which is reported
    // against the composition's ID.
    const Package noDenominator(good, "", "24 0");
    throwsFor(noDenominator, L"The element EditRate of '" + wide(noDenominator.cpl()) +
                                 L"' holds a rational number whose denominator is not above zero.");
    const std::wstring exceeded = L"Type size exceeded when converting signed to unsigned value: the ";
    // 4294967296 is 2 to the power of 32, which would become 0 if it were cut down to 32 bits. The
    // accepted range ends at 2147483647, the largest signed 32-bit value.
    throwsFor(Package(good, "", "4294967296 1"),
              exceeded + L"numerator 4294967296 of the EditRate of the CompositionPlaylist "
                         L"'urn:uuid:00000000-0000-4000-8000-000000000001' lies outside 0 to 2147483647.");
    throwsFor(Package(good, "", "-24 1"), exceeded + L"numerator -24 of the EditRate of the CompositionPlaylist "
                                                     L"'urn:uuid:00000000-0000-4000-8000-000000000001' lies outside");
    // One above the upper end of the range, this time in the denominator and on a resource, whose
    // ID the message then gives instead of the composition's.
    throwsFor(Package(Package::resource("<EditRate>24 2147483648</EditRate><IntrinsicDuration>4</IntrinsicDuration>")),
              exceeded + L"denominator 2147483648 of the EditRate of the Resource "
                         L"'urn:uuid:00000000-0000-4000-8000-0000000000c1' lies outside 0 to 2147483647.");
    // A length that no 64-bit fraction of seconds holds had wrapped, and the walk over the composition never ended.
    throwsFor(Package(Package::resource("<EditRate>1 2147483647</EditRate>"
                                        "<IntrinsicDuration>9223372036854775807</IntrinsicDuration>")),
              L"The IntrinsicDuration of the Resource 'urn:uuid:00000000-0000-4000-8000-0000000000c1': "
              L"9223372036854775807 edit units at the rate 1/2147483647 last longer than a length in seconds can "
              L"hold");
    // Well formed, but under an ID that the package's asset map does not list.
    const std::string unlisted =
        Package::resource("<IntrinsicDuration>4</IntrinsicDuration>", "urn:uuid:99999999-2222-4333-8444-555555555555");
    // The count is refused before any track file is looked for: thousands of resources had each been described.
    for (const std::string& resources : {good + good, good + unlisted})
        throwsFor(Package(resources), L"IMFAssetInfoExtractor doesn't support CompositionPlaylist sequences having "
                                      L"more than 1 resource.");
    // Alone, the unlisted resource fails on the lookup. Paired with a good one above, it failed on
    // the count, which shows that the count is checked first.
    throwsFor(Package(unlisted),
              L"Failed to locate AssetMapAsset for resource ID '99999999-2222-4333-8444-555555555555'.");

    const Package package(good);
    {
        // A package of its own, since its track file is removed and the checks that follow use
        // `package`.
        const Package missing(good);
        std::filesystem::remove(missing.folder.file("v000000.mxf"));
        Extraction extraction(missing.cpl(), {missing.folder.file("ASSETMAP.xml")});
        EXPECT_THROW_MESSAGE(extraction.run(), Exceptions::BaseException, wide(missing.folder.file("v000000.mxf")));
    }
    writeFile(package.folder.file("broken.xml"), "<AssetMap>");
    EXPECT_THROW_MESSAGE(Extraction(package.cpl(), {package.folder.file("broken.xml")}).run(), Exceptions::IMFException,
                         L"is not well-formed XML");
    std::string assetMap = readFile(package.folder.file("ASSETMAP.xml"));
    // Steps past the opening tag, so that the replacement below covers just the text between the
    // tags and the rest of the map stays valid.
    const std::size_t date = assetMap.find("<IssueDate>") + std::strlen("<IssueDate>");
    assetMap.replace(date, assetMap.find("</IssueDate>") - date, "2024--1");
    writeFile(package.folder.file("undated.xml"), assetMap);
    EXPECT_THROW_WHOLE_MESSAGE(
        Extraction(package.cpl(), {package.folder.file("undated.xml")}).run(), Exceptions::IMFException,
        L"'" + wide(package.folder.file("undated.xml")) + L"': '2024--1' is not a date and time.");
    // The first map is good and the second path is empty. Positions count from 0, so the message
    // names index 1.
    EXPECT_THROW_MESSAGE(Extraction(package.cpl(), {package.folder.file("ASSETMAP.xml"), ""}).run(),
                         Exceptions::InvalidValue, L"IMF package asset has empty MediaFilePath at index '1'.");
    EXPECT_THROW_MESSAGE(Extraction(package.cpl(), {}).run(), Exceptions::NotFound,
                         L"'. The input names no asset map: its media files are the package's asset maps");
    // Both the composition and the asset maps are missing here, and the error is about the
    // composition: its path is checked before the list of maps.
    EXPECT_THROW_MESSAGE(Extraction("", {}).run(), Exceptions::InvalidValue,
                         L"IMF package asset shall have non-empty MetaFilePath.");

    Extraction single(package.cpl(), {});
    // Overrides the kind that the constructor set. This takes effect because the session is made
    // from the job in run(), not earlier.
    single.job.setupFileBasedInput().assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    EXPECT_THROW_MESSAGE(single.run(), Exceptions::OperationNotAllowed,
                         L"IMFAssetInfoExtractor can only be used to read information from the IMF package asset.");

    // Placed last, because it switches off for the rest of the test the feature that the fixture
    // had switched on.
    const ScopedFeature off(Features::ENABLE_IMF, false);
    // The constructor itself refuses, so no job or session is needed to see it.
    EXPECT_THROW_MESSAGE(IMFAssetInfoExtractor(), Exceptions::OperationNotAllowed,
                         L"IMF package reading is experimental and not enabled in the default configuration settings. "
                         L"Please check the ENABLE_IMF toggle for more information.");
}

TEST_F(IMFReading, WarnsOfTrackFilesOfDifferentLengthsAndKeepsTheLongest)
{
    const std::string image = "<cc:MainImageSequence><Id>urn:uuid:00000000-0000-4000-8000-0000000000a1</Id>"
                              "<TrackId>urn:uuid:00000000-0000-4000-8000-0000000000a2</TrackId><ResourceList>";
    // The three sequences differ in their declared length alone. They share their IDs and the one
    // track file, which is possible because lengths are taken from the documents.
    const auto sequence = [&](int duration) {
        return image + Package::resource("<IntrinsicDuration>" + std::to_string(duration) + "</IntrinsicDuration>") +
               "</ResourceList></cc:MainImageSequence>";
    };
    const Package package("", "<Segment><Id>urn:uuid:00000000-0000-4000-8000-0000000000b1</Id><SequenceList>" +
                                  sequence(288) + sequence(240) + sequence(264) + "</SequenceList></Segment>");
    // Has to exist before the extraction, so that the warnings fall within its life.
    const LogCapture log;
    // At 24 units a second the sequences last 288/24 = 12, 240/24 = 10 and 264/24 = 11 seconds,
    // and the longest becomes the duration of the composition.
    EXPECT_EQ(Extraction(package.cpl(), {package.folder.file("ASSETMAP.xml")}).run()->m_duration, Rational64(12));
    const std::vector<std::wstring> warnings = log.lines(LogCapture::Level::Warn);
    // One warning for each of the two shorter sequences. The longest comes first, so both are
    // measured against 12/1.
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::wstring& warning : warnings)
        EXPECT_NE(warning.find(L"It was first detected as 12/1 and current track is reporting "), std::wstring::npos);
}

} // namespace

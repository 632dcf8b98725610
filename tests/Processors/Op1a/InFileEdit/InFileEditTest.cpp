/*
 * Runs real in-file edits on copies of generated MXF clips and checks which bytes, pictures, sound
 * and metadata have changed. A typical test makes an original and a source clip, copies the
 * original into a temporary folder, hands source and copy to an InFileEdit and then compares the
 * copy with the untouched original. InFileEdit owns the job's session, whose end closes the file:
 * its own run() ends the session, while running its host leaves it open, for tests that look at
 * the file before it closes. Refused and stopped edits are judged by the same comparison, mostly
 * with a checksum of the whole file.
 */
#include "Handlers/AssetInfoHandler.h"
#include "MediaAssets/InFileEditTargetAsset.h"
#include "Model/DataTrackInfo.h"
#include "Model/Host/MobIDString.h"
#include "Model/PictureTrackInfo.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/FaultyDisk.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/MxfLayout.h"
#include "tests/Support/Op1aTarget.h"
#include "tests/Support/Probe.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/InFileEditTargetAsset.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>

namespace {

using namespace MXF::SDK::Metadata::Structural;
using namespace TestSupport;
using namespace Vantrel;
using MXF::SDK::Types::UMID32;
using testing::HasSubstr;

// The edit works on this copy, so that the original stays available for comparison. The name is
// fixed and copy_file throws if the destination exists, so a folder takes one such copy.
std::string copyOf(const std::string& file, const TempDirectory& folder)
{
    const std::string path = folder.file("edited.mxf");
    std::filesystem::copy_file(file, path);
    return path;
}

// cmp exits with 0 for equal files, 1 for different ones and 2 for trouble, so a file that cannot
// be read counts as different.
bool sameBytes(const std::string& a, const std::string& b)
{
    return runCommand("cmp -s " + shellQuoted(a) + " " + shellQuoted(b)).exitCode == 0;
}

// Compares entry by entry up to the shorter length. A difference in length fails the test through
// EXPECT_EQ but does not end it, so the indices found are still reported.
std::vector<std::size_t> changedIndices(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    EXPECT_EQ(before.size(), after.size());
    std::vector<std::size_t> changed;
    for (std::size_t index = 0; index < std::min(before.size(), after.size()); ++index) {
        if (before[index] != after[index])
            changed.push_back(index);
    }
    return changed;
}

// Gives consecutive indices from first on: range(10, 5) is 10, 11, 12, 13, 14. Tests compare it
// with the result of changedIndices, which is in ascending order too.
std::vector<std::size_t> range(std::size_t first, std::size_t count)
{
    std::vector<std::size_t> indices(count);
    std::iota(indices.begin(), indices.end(), first);
    return indices;
}

/// Each essence element's key and place, which an edit must not change.
std::vector<std::pair<std::string, std::uint64_t>> elementPlaces(const MxfLayout& layout)
{
    std::vector<std::pair<std::string, std::uint64_t>> places;
    for (const MxfLayout::Partition& partition : layout.partitions) {
        // The 16 bytes of the key are copied into a string, so that the pairs can be compared with
        // == and outlive the layout that they came from.
        for (const MxfLayout::Element& element : partition.elements)
            places.emplace_back(std::string(element.key.rawBuffer(), element.key.rawBuffer() + 16),
                                element.streamOffset);
    }
    return places;
}

/// The metadata that readers take: that of the last partition that has some.
const MXF::SDK::Metadata::PartitionMetadata& finalMetadata(const MxfLayout& layout)
{
    // The search runs from the back because an edit may leave the old metadata in an open header
    // and put the new into the footer. An open partition is passed over even if it has metadata,
    // so after such an edit the footer's is found, and in a file whose footer has none the closed
    // header's.
    for (auto partition = layout.partitions.rbegin(); partition != layout.partitions.rend(); ++partition) {
        if (partition->metadata && !partition->pack.isOpen())
            return *partition->metadata;
    }
    throw std::runtime_error("no closed metadata");
}

// What an edit renews in a file: the identifiers of its two packages, and the number of entries in
// the Preface's list of identifications, which grows by one with each edit.
struct Identity {
    UMID32 material;
    UMID32 file;
    std::size_t identifications;
};

Identity identityOf(const std::string& path)
{
    // The layout needs a name of its own here, since finalMetadata gives a reference into it that
    // is used until the return.
    const MxfLayout layout(path);
    const auto& metadata = finalMetadata(layout);
    // The first source package stands for the file package. A file may hold a further one, such as
    // a physical source package, which is not looked at.
    return {*metadata.sets<MaterialPackage>().at(0)->packageUID(), *metadata.sets<SourcePackage>().at(0)->packageUID(),
            metadata.sets<Preface>().at(0)->identificationsCount()};
}

/// The value of a system item's package metadata set that names a package, as ST 385 and RDD 9 have it.
std::string packageMetadataNaming(const UMID32& uid)
{
    // The braces build the string from three single characters, because a literal would end at its
    // zero byte. They are the tag and a two-byte length of 32, so the UMID starts 3 bytes into the
    // result; tests that search a file's bytes for it add that 3.
    return std::string{'\x83', 0, 32}.append(uid.bytes().begin(), uid.bytes().end());
}

/// The message of the library's failure, or nothing.
std::wstring failureOf(const std::function<void()>& work)
{
    // Just the library's own exceptions become a message. Others, such as the runtime_error that
    // InFileEdit::run throws, pass through and fail the test, so they cannot be mistaken for an
    // expected refusal.
    try {
        work();
    } catch (const Exceptions::BaseException& failure) {
        return failure.message();
    }
    return L"";
}

/// A job that writes the essence of a source over that of a file, from a start in seconds.
class InFileEdit {
public:
    // Prepares the edit without running it, so that a test can still change the asset or the job.
    // The start is a time, not a frame number: {2, 5} is 2/5 of a second, which at 25 frames a
    // second is edit unit 10.
    InFileEdit(const std::string& source, const std::string& target, Core::Rational start = {0, 1})
        : m_host(std::in_place, source), asset(m_host->job.setupInFileEditTarget(testProduct()))
    {
        asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        asset.pushBackMediaFilePath(wide(target).c_str());
        asset.setEditStartPosition(start);
    }

    JobDefinition& job() { return m_host->job; }
    // Valid until run() or release() is called, since both empty the optional that this
    // dereferences. References taken from it earlier end at the same point.
    HostJob& host() { return *m_host; }
    /// Destroys the job's session, which closes the file.
    void release() { m_host.reset(); }

    /// Runs the job and then destroys its session. Gives the failure, if any.
    std::wstring run()
    {
        // A run that ends without an exception but also without completing would otherwise look
        // like success, which is the empty message. The runtime_error is not one that failureOf
        // catches, so it reaches the test.
        const std::wstring failure = failureOf([&] {
            if (m_host->run() != HostJob::Result::CONVERSION_COMPLETED)
                throw std::runtime_error("The edit did not complete.");
        });
        // The session goes before the caller gets the result, so whatever closing writes is
        // already in the file when the test reads it.
        release();
        return failure;
    }

private:
    // Must stay declared before asset: members are initialized in the order of their declaration,
    // and asset is taken from the job in this host.
    std::optional<HostJob> m_host;

public:
    // A reference to what the job set up, for settings and queries while the session is alive. The
    // tests use it before run() or release().
    IInFileEditTargetAsset& asset;
};

/// Makes the list of identifications in the header metadata of a file of one identification claim two.
void damageIdentifications(const std::string& path)
{
    // The one reference in the list is the identifier of the file's Identification set. Searching
    // for the list together with it finds this batch and not another one of the same shape.
    const MXF::SDK::Types::UUID uid = MxfLayout(path).first<Identification>().instanceUID();
    std::string bytes = readFile(path);
    // The batch of the Preface's IdentificationList: its tag and length, its count and item size, then the reference.
    const std::string list = std::string("\x3b\x06\x00\x18\x00\x00\x00\x01\x00\x00\x00\x10", 12) +
                             std::string(reinterpret_cast<const char*>(uid.rawBuffer()), MXF::SDK::Types::UUID::size());
    // The first 12 bytes of the pattern contain zeros, hence the explicit length in its
    // construction. The whole pattern is 28 bytes long: 4 of tag and length, 4 of count, 4 of item
    // size and 16 of reference.
    const std::size_t at = bytes.find(list);
    // An ASSERT returns from this function alone, not from the test that called it, and requires
    // the function to return void.
    ASSERT_NE(at, std::string::npos);
    // Offset 7 is the last byte of the big-endian count, which goes from 1 to 2. The length still
    // says 24 bytes, which is 8 of count and item size and 16 for one reference, so a second one
    // has no room. The file keeps its size and every other byte.
    bytes[at + 7] = 2;
    writeFile(path, bytes);
}

// An override whose effect can be read back from the file: tests that apply it look for an aspect
// ratio of 4/3 in the metadata afterwards.
const std::string aspectRatio43 = presetsDocument("<TrackParameters><PictureTrackInfoModifier><ImageAspectRatio>"
                                                  "<qvct:Numerator>4</qvct:Numerator><qvct:Denominator>3"
                                                  "</qvct:Denominator></ImageAspectRatio></PictureTrackInfoModifier>"
                                                  "</TrackParameters>",
                                                  "SourceOverrides");

TEST(InFileEdit, OverwritesOneStretchOfPicturesAndSoundAndRenewsTheFilesIdentity)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 50});
    const std::string source = op1aClip({.coding = ClipCoding::VC3, .frames = 10, .timecode = "01:00:00:00"});
    const std::string target = copyOf(original, folder);

    // At 25 frames a second the start of 2/5 of a second is edit unit 10, and the source has ten
    // frames, so units 10 to 19 are overwritten and units 0 to 9 and 20 to 49 must stay.
    EXPECT_EQ(InFileEdit(source, target, {2, 5}).run(), L"");

    const std::vector<std::string> pictures = pictureChecksums(target);
    EXPECT_EQ(changedIndices(pictureChecksums(original), pictures), range(10, 10));
    const std::vector<std::string> sourcePictures = pictureChecksums(source);
    EXPECT_TRUE(std::equal(sourcePictures.begin(), sourcePictures.end(), pictures.begin() + 10));

    // 1,920 samples of four bytes in each edit unit.
    constexpr std::size_t unit = 1920 * 4;
    const std::string before = soundChannels(original).at(0);
    const std::string after = soundChannels(target).at(0);
    // Fatal, because the substr calls below would throw on a sound track that is too short.
    ASSERT_EQ(after.size(), before.size());
    // A unit is 7,680 bytes, so the edit covers bytes 76,800 up to 153,600 of the channel. The
    // three comparisons cover the whole channel: before the edit, the edit itself, which must be
    // all of the source's sound, and after it.
    EXPECT_EQ(after.substr(0, 10 * unit), before.substr(0, 10 * unit));
    EXPECT_EQ(after.substr(10 * unit, 10 * unit), soundChannels(source).at(0));
    EXPECT_EQ(after.substr(20 * unit), before.substr(20 * unit));

    const MxfLayout edited(target);
    EXPECT_EQ(elementPlaces(edited), elementPlaces(MxfLayout(original)));
    // No room for the new metadata in the header: it is left open, and the footer takes it.
    EXPECT_EQ(MxfLayout(original).outline(), "Hmi[50] F RIP");
    EXPECT_EQ(edited.outline(), "hmi[50] Fm RIP");
    // The file may grow at its end, where the footer is written, but must not shrink. The byte
    // comparison below relies on this when it indexes the edited file with the original's offsets.
    EXPECT_GE(std::filesystem::file_size(target), std::filesystem::file_size(original));

    const Identity old = identityOf(original);
    const Identity renewed = identityOf(target);
    EXPECT_NE(renewed.material, old.material);
    EXPECT_NE(renewed.file, old.file);
    EXPECT_EQ(renewed.identifications, old.identifications + 1);
    // The system item of each content package names the file package, as the header does.
    EXPECT_EQ(MxfLayout(original).valuesAt(1), std::vector(50, packageMetadataNaming(old.file)));
    EXPECT_EQ(edited.valuesAt(1), std::vector(50, packageMetadataNaming(renewed.file)));
    expectPlayableMxf(target);

    // Outside the elements of the edit only the header's status and metadata, the footer, and the identity that the
    // system items name have changed.
    const std::string bytes = readFile(original);
    const std::string edits = readFile(target);
    const MxfLayout layout(original);
    const MXF::SDK::Packs::PartitionPack& header = layout.partitions.front().pack;
    // Half-open ranges of offsets in which the two files may differ. In order: the byte of the
    // header partition's key that holds its status, the header metadata right after the partition
    // pack, the elements from edit unit 10 up to the start of unit 20, and all from the footer to
    // the end of the edited file.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> allowed = {
        {14, 15},
        {header.serializedSize(), header.serializedSize() + header.headerByteCount},
        {layout.elementsAt(0).at(10)->keyOffset, layout.elementsAt(0).at(20)->keyOffset},
        {layout.partitions.back().pack.thisPartition, edits.size()},
    };
    const std::string oldName(old.file.bytes().begin(), old.file.bytes().end());
    const std::string newName(renewed.file.bytes().begin(), renewed.file.bytes().end());
    // Each place where the original holds the old UMID is allowed to differ, but just if the
    // edited file holds the new UMID at the same offset. A half-written or wrong identifier
    // therefore still fails below.
    for (std::size_t at = bytes.find(oldName); at != bytes.npos; at = bytes.find(oldName, at + 1)) {
        if (edits.compare(at, newName.size(), newName) == 0)
            allowed.emplace_back(at, at + newName.size());
    }
    // Goes through the original's length; what the edited file has beyond it belongs to the new
    // footer. Each byte that differs outside the allowed ranges is reported with its offset.
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        if (bytes[offset] != edits[offset]) {
            EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(),
                                    [&](const auto& range) { return offset >= range.first && offset < range.second; }))
                << "at " << offset;
        }
    }
}

TEST(InFileEdit, PutsTheEssenceAndTheMetadataIntoTheFileBeforeTheJobReportsSuccess)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 20});
    const std::string target = copyOf(original, folder);
    InFileEdit edit(op1aClip({.coding = ClipCoding::VC3, .frames = 5, .timecode = "01:00:00:00"}), target, {1, 5});
    // Overrides that change nothing themselves: the overwritten essence still needs new identifiers.
    edit.asset.setMetadataOverrides(presetsDocument("", "SourceOverrides").c_str());
    // The host is run directly, because InFileEdit::run would destroy the session and so hide
    // whether the data reached the file before or during closing.
    ASSERT_EQ(edit.host().run(), HostJob::Result::CONVERSION_COMPLETED);

    // The job's session is still alive.
    EXPECT_EQ(changedIndices(pictureChecksums(original), pictureChecksums(target)), range(5, 5));
    const Identity old = identityOf(original);
    const Identity renewed = identityOf(target);
    EXPECT_NE(renewed.material, old.material);
    EXPECT_NE(renewed.file, old.file);
    EXPECT_EQ(renewed.identifications, old.identifications + 1);

    // Taken after success and compared after the release, this shows that closing adds or changes
    // nothing once the edit has completed.
    const std::string completed = readFile(target);
    edit.release();
    // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing two whole media files.
    EXPECT_TRUE(readFile(target) == completed);
}

TEST(InFileEdit, PatchesTheSoundTracksThatTheSourceLacksWithSilenceWhereTheSettingsAllowIt)
{
    // Declared ahead of the edit, so that it is destroyed after it. Without this setting a source
    // with fewer sound channels than the file is refused, as
    // RefusesSoundThatDoesNotFitTheFilesTracks shows.
    const ScopedSettings settings(
        "<AllowSilenceAudioTrackPatchInFileEdit>true</AllowSilenceAudioTrackPatchInFileEdit>");
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 20, .soundTracks = 2});
    const std::string source = op1aClip({.coding = ClipCoding::VC3, .frames = 5, .timecode = "01:00:00:00"});
    const std::string target = copyOf(original, folder);

    // Has to exist before the run, whose warning it is to catch.
    const LogCapture log(LogCapture::Level::Warn);
    EXPECT_EQ(InFileEdit(source, target, {1, 5}).run(), L"");
    EXPECT_TRUE(log.contains(LogCapture::Level::Warn,
                             L"Vantrel specified source has 1 sound channels while target file has 2. If any audio is "
                             L"inserted, there will be silence for the tracks that haven't been provided for the "
                             L"edit duration."));

    constexpr std::size_t unit = 1920 * 4;
    const std::vector<std::string> before = soundChannels(original);
    const std::vector<std::string> after = soundChannels(target);
    ASSERT_EQ(after.size(), 2u);
    const std::string silence(5 * unit, '\0');
    // Guards the test itself: if the second track were silent here from the start, finding silence
    // after the edit would prove nothing.
    ASSERT_NE(before[1].substr(5 * unit, 5 * unit), silence);
    EXPECT_EQ(after[0].substr(5 * unit, 5 * unit), soundChannels(source).at(0));
    EXPECT_EQ(after[1].substr(5 * unit, 5 * unit), silence);
    // Outside edit units 5 to 9 both channels must be as before, including the one that was
    // patched with silence.
    for (std::size_t channel = 0; channel < after.size(); ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(after[channel].substr(0, 5 * unit), before[channel].substr(0, 5 * unit));
        EXPECT_EQ(after[channel].substr(10 * unit), before[channel].substr(10 * unit));
    }
}

// sha256sum prints 64 hexadecimal digits and then the file's name. Cutting the name off leaves a
// short value that compares well and reads well in a failure.
std::string sha256Of(const std::string& path)
{
    return outputOf("sha256sum " + shellQuoted(path)).substr(0, 64);
}

TEST(InFileEdit, RefusedEditsLeaveTheFileAsItWas)
{
    const Clip vc3File{.coding = ClipCoding::VC3, .frames = 50};
    const Clip vc3Insert{.coding = ClipCoding::VC3, .frames = 10, .timecode = "01:00:00:00"};
    // 4:2:2 at 625 lines, which the file's description knows as an MPEG-2 profile.
    const std::string intra = "-g 1 -bf 0 -s 720x576 -pix_fmt yuv422p ";
    // The noise starts at the fourth picture, n = 3. The first three stay small enough for the
    // stored elements and the fourth does not, so the edit fails after it has already accepted
    // some units.
    const std::string laterNoise = "-vf " + shellQuoted("noise=alls=100:allf=t:enable='gte(n,3)'");
    const std::wstring unchanged = L"; the target file is unchanged.";
    // One row of the table. The designated initializers must follow the order of these members,
    // and setUp and damage do nothing unless a row replaces them.
    struct Refusal {
        const char* name;
        std::function<void(InFileEdit&)> setUp = [](InFileEdit&) {};
        std::function<void(const std::string&)> damage = [](const std::string&) {};
        Clip insert;
        Clip file;
        // Edit unit 10 by default. The last two rows start at one second, which is unit 25, so
        // their failures at units 1 and 3 of the edit are reported as units 26 and 28 of the
        // target.
        Core::Rational start{2, 5};
        // Parts that must all occur in the one failure message, in no fixed order. They leave out
        // what differs between runs, such as identifiers and byte offsets.
        std::vector<std::wstring> message;
    };
    const Refusal cases[] = {
        {.name = "between edit units",
         .setUp =
             [](InFileEdit& edit) {
                 // 1/50 of a second is half an edit unit at 25/1, so no edit unit starts there.
                 // This replaces the start that the constructor set.
                 edit.asset.setEditStartPosition({1, 50});
             },
         .insert = vc3Insert,
         .file = vc3File,
         .message = {L"in-file edit start position 1/50 is not aligned to the master edit rate: 25/1."}},
        {.name = "past the end",
         .setUp =
             [](InFileEdit& edit) {
                 // 9/5 of a second is edit unit 45. Ten frames from there would end at unit 55 of
                 // a file that has 50.
                 edit.asset.setEditStartPosition({9, 5});
             },
         .insert = vc3Insert,
         .file = vc3File,
         .message = {L"runs past the end of the file"}},
        {.name = "of no kind",
         .setUp = [](InFileEdit& edit) { edit.asset.assetKind(AssetKind::UNKNOWN_MEDIA_ASSET); },
         .insert = vc3Insert,
         .file = vc3File,
         .message = {L"Asset kind Unknown is not supported for in-file editing."}},
        {.name = "with two files",
         .setUp = [](InFileEdit& edit) { edit.asset.pushBackMediaFilePath(L"/tmp/second.mxf"); },
         .insert = vc3Insert,
         .file = vc3File,
         .message = {L"Expecting one and only one media file path"}},
        {.name = "of sound wrapped as AES3",
         .insert = {.coding = ClipCoding::D10, .frames = 10, .timecode = "01:00:00:00"},
         .file = {.coding = ClipCoding::D10, .frames = 50},
         .message = {L"Vantrel doesn't support in-file editing of AES3 ST331 sound elements. The file's sound is "
                     L"wrapped as AES3: make a new file of the edit with a rewrap instead."}},
        {.name = "of another coding",
         .insert = {.coding = ClipCoding::ProRes, .frames = 10},
         .file = vc3File,
         .message = {L"The input's pictures are coded as ProRes 422 and those of the track with ID 2 of the file as "
                     L"VC-3 1253",
                     unchanged}},
        {.name = "with a preset that the file cannot take",
         .setUp =
             [](InFileEdit& edit) {
                 edit.asset.setTargetPresets(
                     presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>Request CBE "
                                     "Wrapping</TemplateName></ContainerConstraintTemplate></ContainerConstraints>")
                         .c_str());
             },
         .insert = vc3Insert,
         .file = vc3File,
         .message = {L"The requested target preset is not supported by the in-file edit target asset."}},
        {.name = "with a new duration",
         .setUp =
             [](InFileEdit& edit) {
                 edit.asset.setMetadataOverrides(
                     presetsDocument("<ContainerParameters><Duration>20</Duration></ContainerParameters>",
                                     "SourceOverrides")
                         .c_str());
             },
         .insert = vc3Insert,
         .file = vc3File,
         .message = {L"Overriding the duration via In-file edit target MetadataOverrides is not supported."}},
        // Closing adds the edit's own identification to the list, which would be too late.
        {.name = "of a file whose list of identifications is damaged",
         .damage = damageIdentifications,
         .insert = vc3Insert,
         .file = vc3File,
         .message = {L"The 24 bytes of the property IdentificationList in the set"}},
        // The system items past the damage could not be given the new identity of the file package.
        {.name = "of a file without an index whose essence is damaged past the edit",
         .damage =
             [](const std::string& path) {
                 // The offset comes from the layout of the file on disk, which still has its
                 // index, and is used on the bytes without it. This works as long as removing the
                 // index does not move the essence before it.
                 std::string bytes = withoutIndex(readFile(path));
                 // Zeros over the first four bytes of a key end the reading of the essence at unit
                 // 40. The edit covers units 10 to 19, so the damage lies well outside the stretch
                 // that it overwrites.
                 bytes.replace(MxfLayout(path).elementsAt(0).at(40)->keyOffset, 4, 4, '\0');
                 writeFile(path, bytes);
             },
         .insert = vc3Insert,
         .file = vc3File,
         .message = {L"name its file package urn:smpte:umid:", L"but its essence cannot be read past byte ",
                     L"is refused before it writes anything."}},
        // These pass the checks of their first edit units and fail a later one.
        {.name = "of a long-GOP insert",
         .insert = {.coding = ClipCoding::MPEG2HD422, .frames = 12, .timecode = "01:00:00:00"},
         .file = {.coding = ClipCoding::MPEG2HD422, .frames = 50},
         .start = {1, 1},
         .message = {L"Inter-frame coded edit units are not supported.",
                     L"The edit stopped at edit unit 1 of the edit (edit unit 26 of the target file) on the track with "
                     L"ID 2",
                     unchanged}},
        {.name = "of an intra insert whose later pictures are larger",
         .insert = {.coding = ClipCoding::MPEG2OpenGOP,
                    .frames = 8,
                    .timecode = "01:00:00:00",
                    .options = intra + laterNoise},
         .file = {.coding = ClipCoding::MPEG2OpenGOP, .frames = 50, .options = intra},
         .start = {1, 1},
         .message = {L"Written edit unit size is too large. The new element of ",
                     L"The edit stopped at edit unit 3 of the edit (edit unit 28 of the target file) on the track with "
                     L"ID 2",
                     unchanged}},
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        const TempDirectory folder;
        const std::string target = copyOf(op1aClip(refusal.file), folder);
        // Damage comes before the checksum and before the job opens the file: the edit must
        // preserve the file as it was handed over, damage included.
        refusal.damage(target);
        const std::string before = sha256Of(target);
        InFileEdit edit(op1aClip(refusal.insert), target, refusal.start);
        // Runs after the constructor has set the kind, the path and the start, so a row can
        // override the start and the kind or add a second path.
        refusal.setUp(edit);

        // run() also destroys the session, so the checksum below covers what closing does after a
        // refusal and not just the refusal itself.
        const std::wstring failure = edit.run();
        for (const std::wstring& part : refusal.message)
            EXPECT_THAT(failure, HasSubstr(part));
        EXPECT_EQ(sha256Of(target), before);
        // Nothing of the edit is left beside the file either.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    }
}

TEST(InFileEdit, ACancelledOrAbortedEditLeavesTheFileAsItWas)
{
    // A cancel ends the edit's input where it stands, and an abort the edit, which is all or nothing: what was kept
    // aside of it is not put in place, and the run ends as a stopped one.
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "cancel");
        const TempDirectory folder;
        const std::string target = copyOf(op1aClip({.coding = ClipCoding::DV25, .frames = 500}), folder);
        const std::string before = sha256Of(target);
        // 450 frames from unit 25 on end at unit 475 of 500, so the edit is a valid one and long
        // enough to be stopped on its way.
        InFileEdit edit(op1aClip({.coding = ClipCoding::DV25, .frames = 450, .timecode = "01:00:00:00"}), target,
                        {1, 1});
        HostJob& host = edit.host();
        // Asks for frequent progress reports, so that the callback below gets its chance to stop
        // the job long before the last frame.
        host.progressInterval = 1;
        bool stopped = false;
        host.afterProgress = [&] {
            // The flag makes the request go out once, although progress may be reported again
            // before the job has come to its end.
            if (!stopped && host.progress.back() >= 5) {
                stopped = true;
                abort ? host.manager().abort() : host.manager().cancel();
            }
        };
        // Both ways of stopping give the same result. The host is run directly because
        // InFileEdit::run would turn it into an exception.
        EXPECT_EQ(host.run(), HostJob::Result::CONVERSION_ABORTED);
        // If the callback had not asked for the stop, the checks that follow would say nothing
        // about cancelling or aborting.
        ASSERT_TRUE(stopped);
        EXPECT_LT(host.progress.back(), 450u) << "the stop came before the end of the edit";
        // The host reference ends here, so its progress is read before. The checksum is taken
        // after, when closing has had its chance to touch the file.
        edit.release();
        EXPECT_EQ(sha256Of(target), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    }
}

TEST(InFileEdit, RefusesAFileWithoutItsFooter)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 50});
    const std::string target = folder.file("cut.mxf");
    const std::uintmax_t size = std::filesystem::file_size(original);
    // Taking 200 bytes off the end is enough to lose the way to the footer, while the header and
    // the essence stay as they were.
    writeFile(target, readFile(original).substr(0, size - 200));
    // What the file holds after the cut is the state that the refused edit must leave.
    const std::string cut = readFile(target);

    EXPECT_THAT(InFileEdit(op1aClip({.coding = ClipCoding::VC3, .frames = 10}), target).run(),
                HasSubstr(L"Failed to locate Footer Partition within the last 33554432 bytes of the MXF file."));
    EXPECT_EQ(readFile(target), cut);
}

TEST(InFileEdit, WritesMetadataIntoTheHeaderInPlaceAndRenewsTheFooterThatHasNoRoom)
{
    const TempDirectory folder;
    Op1aTarget ours({.coding = ClipCoding::VC3, .frames = 20});
    const std::string original = ours.write();
    const std::string target = copyOf(original, folder);

    InFileEdit edit(op1aClip({.coding = ClipCoding::VC3, .frames = 5, .timecode = "01:00:00:00"}), target, {1, 5});
    edit.asset.setMetadataOverrides(aspectRatio43.c_str());
    EXPECT_EQ(edit.run(), L"");

    // Our header has spare room, and our footer none.
    const MxfLayout before(original);
    const MxfLayout after(target);
    // The same outline means that the header is still closed and has kept its metadata, unlike in
    // the first test, where it is left open for want of room.
    EXPECT_EQ(after.outline(), before.outline());
    // The header's metadata takes the same number of bytes as before: the new sets went into the
    // spare room, and nothing behind them had to move.
    EXPECT_EQ(after.partitions.front().pack.headerByteCount, before.partitions.front().pack.headerByteCount);
    EXPECT_EQ(*after.first<CDCIEssenceDescriptor>().aspectRatio(), Rational32(4, 3));
    // A footer that is written anew gets 65,536 bytes on top of its metadata, as room for later
    // edits.
    EXPECT_EQ(after.partitions.back().pack.headerByteCount, after.partitions.back().metadata->serializedSize() + 65536);
    EXPECT_EQ(changedIndices(pictureChecksums(original), pictureChecksums(target)), range(5, 5));
    // The ratio is also read through the library's description of the file, which shows that a
    // reader gets the new value and not just that some set holds it.
    EXPECT_EQ(AssetInfoHandler::pictureTrack(*describeOp1a(target), 0)->m_displayAspectRatio, Rational32(4, 3));
    expectPlayableMxf(target);
}

TEST(InFileEdit, RecreatesTheFooterWithTheMetadataWhereNoPartitionHasRoom)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::ProRes, .frames = 30});
    const std::string target = copyOf(original, folder);

    InFileEdit edit(op1aClip({.coding = ClipCoding::ProRes, .frames = 5, .timecode = "01:00:00:00"}), target);
    edit.asset.setMetadataOverrides(aspectRatio43.c_str());
    EXPECT_EQ(edit.run(), L"");

    const MxfLayout layout(target);
    EXPECT_EQ(MxfLayout(original).outline(), "Hm B[30] Fi RIP");
    // The small h marks the header that is now open, and the m in the footer the metadata that it
    // has gained ahead of its index. The body partition and its 30 units are as before.
    EXPECT_EQ(layout.outline(), "hm B[30] Fmi RIP");
    const MXF::SDK::Packs::PartitionPack& footer = layout.partitions.back().pack;
    EXPECT_EQ(footer.headerByteCount, layout.partitions.back().metadata->serializedSize() + 65536);
    EXPECT_EQ(footer.status, MXF::SDK::Packs::PartitionPack::Status::ClosedComplete);
    // The segments alone: the fill that followed them in the old footer is not written again.
    EXPECT_LT(footer.indexByteCount, MxfLayout(original).partitions.back().pack.indexByteCount);
    EXPECT_EQ(AssetInfoHandler::pictureTrack(*describeOp1a(target), 0)->m_displayAspectRatio, Rational32(4, 3));
    expectPlayableMxf(target);

    // The next edit finds room in the footer.
    const std::uintmax_t size = std::filesystem::file_size(target);
    // One second is unit 25, and five frames from there end at unit 30, exactly the end of the
    // file, which is still allowed.
    EXPECT_EQ(InFileEdit(op1aClip({.coding = ClipCoding::ProRes, .frames = 5}), target, {1, 1}).run(), L"");
    // The same size and outline show that the second edit used the 65,536 spare bytes of the
    // footer instead of writing another one.
    EXPECT_EQ(std::filesystem::file_size(target), size);
    EXPECT_EQ(MxfLayout(target).outline(), "hm B[30] Fmi RIP");
    // Each of the two edits adds one identification, so the second must have kept the entry of the
    // first.
    EXPECT_EQ(identityOf(target).identifications, identityOf(original).identifications + 2);
    expectPlayableMxf(target);
}

TEST(InFileEdit, OverwritesEachIntraCodingInItsStretch)
{
    // Elements of ProRes differ in size: the smaller ones of the proxy profile get fill after them.
    const struct {
        ClipCoding coding;
        std::string sourceOptions;
    } cases[] = {
        {ClipCoding::DV25, ""},
        {ClipCoding::AVCIntra100, ""},
        {ClipCoding::ProRes, "-profile:v 0"},
    };
    for (const auto& [coding, sourceOptions] : cases) {
        SCOPED_TRACE(static_cast<int>(coding));
        const TempDirectory folder;
        const std::string original = op1aClip({.coding = coding, .frames = 20});
        const std::string source =
            op1aClip({.coding = coding, .frames = 5, .timecode = "01:00:00:00", .options = sourceOptions});
        const std::string target = copyOf(original, folder);

        EXPECT_EQ(InFileEdit(source, target, {2, 5}).run(), L"");

        const std::vector<std::string> pictures = pictureChecksums(target);
        EXPECT_EQ(changedIndices(pictureChecksums(original), pictures), range(10, 5));
        const std::vector<std::string> sourcePictures = pictureChecksums(source);
        EXPECT_TRUE(std::equal(sourcePictures.begin(), sourcePictures.end(), pictures.begin() + 10));
        // Keys and offsets must be the same even where the new element is smaller: the rest of its
        // space is filled, and the next element starts where it did.
        EXPECT_EQ(elementPlaces(MxfLayout(target)), elementPlaces(MxfLayout(original)));
        expectPlayableMxf(target);
    }
}

TEST(InFileEdit, RefusesAnElementTooLargeForTheSpaceOfTheStoredOne)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::ProRes, .frames = 20, .options = "-profile:v 0"});
    const std::string source = op1aClip({.coding = ClipCoding::ProRes, .frames = 5, .options = "-profile:v 3"});
    const std::string target = copyOf(original, folder);

    // The reverse of the ProRes case above: here the file has the small elements of profile 0 and
    // the source the larger ones of profile 3, and an element cannot grow in place.
    EXPECT_THAT(InFileEdit(source, target, {2, 5}).run(), HasSubstr(L"Written edit unit size is too large."));
    EXPECT_TRUE(sameBytes(target, original));
}

TEST(InFileEdit, CutsTheNewSoundToTheStoredElements)
{
    // At 30000/1001 the elements hold 1,602 and 1,601 samples in turn, and an edit from the second frame meets them
    // out of step with the source's.
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 20, .rate = "30000/1001"});
    const std::string source =
        op1aClip({.coding = ClipCoding::VC3, .frames = 10, .rate = "30000/1001", .timecode = "01:00:00;00"});
    const std::string target = copyOf(original, folder);

    // 1001/30000 of a second is one frame at this rate, so the edit starts at unit 1. The stored
    // element there has 1,601 samples, while the source's first has 1,602.
    EXPECT_EQ(InFileEdit(source, target, {1001, 30000}).run(), L"");

    constexpr std::size_t sampleSize = 4;
    constexpr std::size_t start = 1602 * sampleSize;
    // Five elements in turn hold 1602 + 1601 + 1602 + 1601 + 1602 = 8,008 samples, so ten hold
    // 16,016, whichever of the five the edit starts at. The source's sound thus fits as a whole,
    // although its samples must be divided anew between the elements.
    constexpr std::size_t length = 16016 * sampleSize;
    const std::string before = soundChannels(original).at(0);
    const std::string after = soundChannels(target).at(0);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, start), before.substr(0, start));
    EXPECT_EQ(after.substr(start, length), soundChannels(source).at(0));
    EXPECT_EQ(after.substr(start + length), before.substr(start + length));
    expectPlayableMxf(target);
}

TEST(InFileEdit, InterleavesTheSourcesSoundAsTheFileHasIt)
{
    const TempDirectory folder;
    // Two tracks of two channels against four tracks of one: the same four channels, but grouped
    // differently, so the source's must be interleaved in pairs.
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 20, .soundTracks = 2, .channels = 2});
    const std::string source = op1aClip({.coding = ClipCoding::VC3, .frames = 5, .soundTracks = 4});
    const std::string target = copyOf(original, folder);

    EXPECT_EQ(InFileEdit(source, target, {1, 5}).run(), L"");

    constexpr std::size_t unit = 1920 * 4;
    const std::vector<std::string> before = soundChannels(original);
    const std::vector<std::string> after = soundChannels(target);
    const std::vector<std::string> sources = soundChannels(source);
    ASSERT_EQ(after.size(), 4u);
    for (std::size_t channel = 0; channel < after.size(); ++channel) {
        SCOPED_TRACE(channel);
        // Channels are compared one by one across the tracks. A swapped pair or a wrong grouping
        // would show up as another channel's samples.
        EXPECT_EQ(after[channel].substr(5 * unit, 5 * unit), sources[channel]);
        EXPECT_EQ(after[channel].substr(10 * unit), before[channel].substr(10 * unit));
    }
}

TEST(InFileEdit, RefusesSoundThatDoesNotFitTheFilesTracks)
{
    const struct {
        Clip file;
        Clip source;
        // In the first and last rows the channel totals agree, 4 with 4 and 2 + 1 with 3, so it is
        // the grouping that is refused there. The two rows between differ in the total, once with
        // too many in the source and once with too few.
        std::wstring message;
    } cases[] = {
        {{.coding = ClipCoding::VC3, .soundTracks = 4},
         {.coding = ClipCoding::VC3, .soundTracks = 2, .channels = 2},
         L"De-interleaving input audio for in-file-editing is not supported. Input has 2 channels that can't be "
         L"mapped into 1 channels"},
        {{.coding = ClipCoding::VC3, .soundTracks = 1},
         {.coding = ClipCoding::VC3, .soundTracks = 2},
         L"Vantrel specified source has 2 sound channels while target file has 1."},
        {{.coding = ClipCoding::VC3, .soundTracks = 2},
         {.coding = ClipCoding::VC3, .soundTracks = 1},
         L"Editing a file with more sound channels than those provided by the current source."},
        // A stereo track and a mono one.
        {{.coding = ClipCoding::VC3, .soundTracks = 2, .channels = 2, .options = "-ac:a:1 1"},
         {.coding = ClipCoding::VC3, .soundTracks = 3},
         L"Cannot edit a file with mixed audio interleaving from a non-matching audio interleaving input."},
    };
    for (const auto& [file, sourceClip, message] : cases) {
        SCOPED_TRACE(narrow(message));
        const TempDirectory folder;
        const std::string original = op1aClip(file);
        const std::string target = copyOf(original, folder);
        // run() has closed the file when the comparison below reads it.
        EXPECT_THAT(InFileEdit(op1aClip(sourceClip), target).run(), HasSubstr(message));
        EXPECT_TRUE(sameBytes(target, original));
    }
}

TEST(InFileEdit, TellsTheSizeOfAStoredElement)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 10});
    const std::string target = copyOf(original, folder);
    // The edit is set up but not run; the questions below are answered from the target as it
    // stands.
    InFileEdit edit(original, target);

    // From the key of the picture to that of the sound, with the fill between them.
    const MxfLayout layout(original);
    const std::vector<MxfLayout::Element>& elements = layout.partitions.at(0).elements;
    // The picture is the largest element, and max_element gives the first of equals. Its size is
    // compared with that of unit 2, which holds where the pictures take the same space in each
    // unit.
    const auto picture = std::max_element(elements.begin(), elements.end(),
                                          [](const auto& a, const auto& b) { return a.value.size() < b.value.size(); });
    EXPECT_EQ(edit.asset.editUnitElementSize(0, {2, 25}), std::next(picture)->streamOffset - picture->streamOffset);
    // 1/50 of a second falls in the middle of a unit at 25/1. The track index is valid here, so
    // the position alone causes the failure.
    EXPECT_THROW_MESSAGE(edit.asset.editUnitElementSize(0, {1, 50}), Exceptions::InvalidValue,
                         L"Specified position 1/50 is not aligned to the track edit rate 25/1.");
    // Here it is the other way round: position 0 is valid, and the index lies past the file's
    // tracks.
    EXPECT_THROW_MESSAGE(edit.asset.editUnitElementSize(5, {0, 1}), Exceptions::IndexOutOfBounds,
                         L"Specified track index is out of bounds.");
}

TEST(InFileEdit, FlushesNoMoreOftenThanOnceAnEditUnit)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 20});
    const std::string source = op1aClip({.coding = ClipCoding::VC3, .frames = 5, .timecode = "01:00:00:00"});
    const std::string target = copyOf(original, folder);
    InFileEdit edit(source, target, {1, 5});
    const auto policy = Core::makeShared<FileWritingPolicy>();
    // Shorter than an edit unit, which at 25 frames a second lasts 1000 / 25 = 40 milliseconds,
    // the value that the warning says is used instead.
    policy->setFlushPeriod(10);
    edit.asset.setFileWritingPolicy(policy);

    const LogCapture log(LogCapture::Level::Warn);
    EXPECT_EQ(edit.run(), L"");
    const std::wstring warning = L"FlushPeriod specified in the FileWritingPolicy is less than edit unit duration. "
                                 L"Setting FlushPeriod to the edit unit duration: 40.";
    const std::vector<std::wstring> lines = log.lines();
    // Counts whole lines that equal the warning: it must appear once for the edit, not again with
    // each of the five units.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
    EXPECT_EQ(changedIndices(pictureChecksums(original), pictureChecksums(target)), range(5, 5));
}

TEST(InFileEdit, TakesTheJobsMasterMobIDAndAddsThePhysicalSource)
{
    const TempDirectory folder;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 10});
    const std::string target = copyOf(original, folder);
    InFileEdit edit(op1aClip({.coding = ClipCoding::VC3, .frames = 2, .timecode = "01:00:00:00"}), target);
    const wchar_t* const mobID = L"060a2b340101010501010f1013-000000-0123456789ABCDEF-0123456789ab-cdef";
    // Set on the job and not on the asset: the edit must carry it over into the file's metadata.
    edit.job().mediaParameters().masterMobID(mobID);
    edit.asset.setTargetPresets(presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>"
                                                "Encode Zuvo Physical Source</TemplateName>"
                                                "</ContainerConstraintTemplate></ContainerConstraints>")
                                    .c_str());
    EXPECT_EQ(edit.run(), L"");

    const MxfLayout layout(target);
    const auto& metadata = finalMetadata(layout);
    // The material package takes the given identifier where other edits get a fresh one. The text
    // is converted into a UMID first, since the file stores that form.
    EXPECT_EQ(*metadata.sets<MaterialPackage>().at(0)->packageUID(), Ozm::OzmUtilities::MobIDStringToUMID32(mobID));
    // The template in the target presets asks for this package. The pointer is null if the
    // metadata has none.
    EXPECT_NE(Op1a::MXFUtilities::getPhysicalSourcePackage(metadata), nullptr);
    expectPlayableMxf(target);
}

TEST(InFileEditTargetAsset, KeepsItsSettingsAsTheHostGaveThem)
{
    // Made directly and without a job, since this is about the settings alone and no file is
    // opened.
    InFileEditTargetAsset asset(testProduct());
    // Starts are read back in lowest terms with a positive denominator: 50/2 as 25/1, 3/-6 as
    // -1/2, and zero as 0/1 whatever its denominator was.
    for (const auto& [given, kept] :
         {std::pair{Core::Rational(50, 2), Rational64(25, 1)}, std::pair{Core::Rational(3, -6), Rational64(-1, 2)},
          std::pair{Core::Rational(0, 7), Rational64(0, 1)}}) {
        asset.setEditStartPosition(given);
        EXPECT_EQ(asset.editStartPosition().numerator(), kept.numerator());
        EXPECT_EQ(asset.editStartPosition().denominator(), kept.denominator());
    }
    asset.setMetadataOverrides(aspectRatio43.c_str());
    // Null after a real value must clear it and not leave the old overrides in force.
    asset.setMetadataOverrides(nullptr);
    EXPECT_EQ(asset.metadataOverrides(), "");
    asset.setTargetPresets("<TargetPresets/>");
    EXPECT_STREQ(asset.presetsAndOverrides(), "<TargetPresets/>");
    asset.setTargetPresets(nullptr);
    // EXPECT_STREQ tells a null pointer from an empty string, so this also checks that null comes
    // back as an empty string.
    EXPECT_STREQ(asset.presetsAndOverrides(), "");
}

/// A file of our writer with ProRes pictures and one ancillary packet of four bytes in each frame.
std::string withAncillaryData(Op1aTarget& writer, const std::string& payload)
{
    // Fixed bytes ahead of the payload, with an explicit length because they contain zeros. They
    // go with a payload of four bytes, so callers pass exactly four.
    const std::string packet = std::string("\x00\x01\x00\x09\x01\x04\x00\x04\x00\x00\x00\x04\x00\x00\x00\x01", 16);
    writer.info->m_tracks[1] = sampleDataTrack(9);
    // Gives track 1 as many units as track 0 has pictures, each with the same packet. The writer
    // belongs to the caller, who can read the units from it afterwards to know what to expect.
    writer.units[1].assign(writer.units[0].size(), packet + payload);
    return writer.write();
}

TEST(InFileEdit, OverwritesAncillaryData)
{
    const TempDirectory folder;
    Op1aTarget file({.coding = ClipCoding::ProRes, .frames = 10});
    Op1aTarget source({.coding = ClipCoding::ProRes, .frames = 3, .timecode = "01:00:00:00"});
    const std::string original = withAncillaryData(file, "ABCD");
    const std::string target = copyOf(original, folder);

    EXPECT_EQ(InFileEdit(withAncillaryData(source, "WXYZ"), target, {1, 5}).run(), L"");

    const MxfLayout before(original);
    const MxfLayout after(target);
    std::size_t place = 0;
    // Looks for the position within the content package that holds the ancillary data by comparing
    // the first value with what the writer was given, so the test does not depend on the order of
    // the elements.
    while (before.valuesAt(place).at(0) != file.units[1].at(0))
        ++place;
    std::vector<std::string> expected = before.valuesAt(place);
    // 1/5 of a second is unit 5, and the source has three frames, so units 5, 6 and 7 must hold
    // WXYZ and the others still ABCD.
    std::fill_n(expected.begin() + 5, 3, source.units[1].at(0));
    EXPECT_EQ(after.valuesAt(place), expected);
    EXPECT_EQ(elementPlaces(after), elementPlaces(before));
}

TEST(InFileEdit, GivesTheSystemItemsTheNewIdentityOfTheFilePackage)
{
    // RDD 9's system items name the file package, whose identity the edit renews: they named one that the header no
    // longer held. Its pictures are all intra-coded, so that an edit may overwrite them.
    const Clip clip{.coding = ClipCoding::MPEG2HD422, .frames = 6, .options = "-aspect 16:9 -g 1 -bf 0"};
    Op1aTarget written(clip);
    written.constrain(PresetsAndOverrides::ContainerTemplate::SMPTE_RDD9);
    const std::string original = written.write<PermissiveOp1aTarget>();
    // Checked before any edit: the six system items must name the file package to begin with, or a
    // renamed set would prove nothing.
    ASSERT_EQ(MxfLayout(original).valuesAt(1), std::vector(6, packageMetadataNaming(identityOf(original).file)));
    // Without an index, or past the units that it gives, the system items are found by reading the container's
    // partitions.
    enum class Index { Whole, OfTheFirstUnits, None };
    for (const Index index : {Index::Whole, Index::OfTheFirstUnits, Index::None}) {
        SCOPED_TRACE(static_cast<int>(index));
        const TempDirectory folder;
        const std::string target = copyOf(original, folder);
        // Two of the six units stay in the index while the edit covers all six, so it has to go
        // beyond what the index gives.
        if (index == Index::OfTheFirstUnits)
            writeFile(target, withIndexOfFirstUnits(readFile(original), 2));
        if (index == Index::None)
            writeFile(target, withoutIndex(readFile(original)));

        EXPECT_EQ(InFileEdit(op1aClip(clip), target).run(), L"");

        if (index == Index::Whole) {
            const UMID32 renewed = identityOf(target).file;
            EXPECT_NE(renewed, identityOf(original).file);
            EXPECT_EQ(MxfLayout(target).valuesAt(1), std::vector(6, packageMetadataNaming(renewed)));
        } else {
            // Its layout cannot be read without a whole index: the sets are found by the tag, length and label of
            // their UMID, and ffprobe reads the file package that the header names.
            const std::string edited = readFile(target);
            // Takes 13 bytes, that is 3 of tag and length and the first 10 of the UMID. Old and
            // new identifiers share these, so the search finds a set whether or not it was
            // renamed.
            const std::string start = packageMetadataNaming(identityOf(original).file).substr(0, 13);
            std::vector<std::string> named;
            for (std::size_t at = edited.find(start); at != edited.npos; at = edited.find(start, at + 1)) {
                std::string hex = "0x";
                // Starts 3 bytes on, at the UMID itself, and writes it in the form that ffprobe
                // prints: 0x and two digits for each byte.
                for (const char byte : edited.substr(at + 3, UMID32::size())) {
                    constexpr const char* digits = "0123456789ABCDEF";
                    // char may be signed, so the byte is made unsigned before the shift; a
                    // negative index into the digits would result otherwise. The byte A5 gives A
                    // and then 5.
                    hex.append({digits[static_cast<std::uint8_t>(byte) >> 4], digits[byte & 0xF]});
                }
                named.push_back(hex);
            }
            const std::string header = probe(target, "stream_tags=file_package_umid");
            // The package must really have a new identity, or sets that still hold the old one
            // would pass the next check.
            EXPECT_NE(header, probe(original, "stream_tags=file_package_umid"));
            // The output is cut at its first space or line break, which leaves the one value. All
            // six sets must equal it, both the number of sets and their content.
            EXPECT_EQ(named, std::vector(6, header.substr(0, header.find_first_of(" \n"))));
        }
        // GStreamer 1.22 stops at an assertion past the units of an index, in the file before the edit as after it.
        if (index == Index::OfTheFirstUnits)
            expectDecodableMxf(target);
        else
            expectPlayableMxf(target);
    }
}

TEST(InFileEdit, SaysWhichSystemItemsAFailedWriteLeftNamingTheOldFilePackageAndRenamesThemAsItCloses)
{
    // The metadata goes into the file first, and then each system item's UMID: a disk that fails between two system
    // items leaves the file naming two packages, which the failure must tell, and which closing the edit mends.
    using MXF::SDK::Types::StringRepresentation;
    const std::string original = op1aClip({.coding = ClipCoding::VC3, .frames = 6});
    const std::string source = op1aClip({.coding = ClipCoding::VC3, .frames = 2, .timecode = "01:00:00:00"});
    const UMID32 old = identityOf(original).file;
    const std::string bytes = readFile(original);
    std::vector<std::size_t> umids;
    for (std::size_t at = bytes.find(packageMetadataNaming(old)); at != bytes.npos;
         at = bytes.find(packageMetadataNaming(old), at + 1))
        umids.push_back(at + 3);
    ASSERT_EQ(umids.size(), 6u);
    // Measured with an edit that succeeds: the number of bytes that the whole edit writes. It fits
    // the runs below because they edit copies of the same file with the same source.
    std::uint64_t written = 0;
    {
        const TempDirectory folder;
        const std::string target = copyOf(original, folder);
        InFileEdit edit(source, target);
        // Made after the edit is set up, here and in the loop below, so that both count from the
        // same point.
        const FaultyDisk disk(folder.path());
        ASSERT_EQ(edit.run(), L"");
        written = disk.written();
    }

    for (const bool roomAsItCloses : {false, true}) {
        SCOPED_TRACE(roomAsItCloses ? "room again as it closes" : "full as it closes");
        const TempDirectory folder;
        const std::string target = copyOf(original, folder);
        InFileEdit edit(source, target);
        std::optional<FaultyDisk> disk(std::in_place, folder.path());
        // The last writes of the edit are the system items' UMIDs: the fifth fails.
        disk->fillAfter(written - 2 * UMID32::size());
        // Runs the host directly, so that the session stays open and the file can be read between
        // the failed write and the closing.
        const std::string failure = narrow(failureOf([&] { edit.host().run(); }));

        // Read from the file itself: the metadata was written ahead of the system items, so it
        // already has the new identity although the edit has failed.
        const UMID32 renewed = identityOf(target).file;
        EXPECT_NE(renewed, old);
        EXPECT_THAT(failure, HasSubstr("No space left on device"));
        EXPECT_THAT(failure,
                    HasSubstr("The metadata names the file package " +
                              narrow(renewed.toString(StringRepresentation::URN)) + " now, but only 4 of the " +
                              "6 system items that named it by its old identity " +
                              narrow(old.toString(StringRepresentation::URN)) +
                              " have been given the new one: those from byte " + std::to_string(umids[4]) +
                              " on still name the old"));
        std::vector<std::string> named(4, packageMetadataNaming(renewed));
        // Extends the four new names to six with the old one, which is the state that the failure
        // message describes: umids[4] is the first that still names the old package.
        named.resize(6, packageMetadataNaming(old));
        EXPECT_EQ(MxfLayout(target).valuesAt(1), named);

        // With the disk gone there is room when the session closes, and the two remaining items
        // are renamed then. Otherwise it stays full during the release.
        if (roomAsItCloses)
            disk.reset();
        edit.release();
        // Does nothing if the disk is already gone. In the other round it goes after the closing,
        // so that the full disk was in force throughout it.
        disk.reset();
        EXPECT_EQ(identityOf(target).file, renewed);
        // If closing failed too, the file must be exactly as the failed run left it, four items
        // with the new name and two with the old, and must still play.
        EXPECT_EQ(MxfLayout(target).valuesAt(1),
                  roomAsItCloses ? std::vector(6, packageMetadataNaming(renewed)) : named);
        expectPlayableMxf(target);
    }
}

} // namespace

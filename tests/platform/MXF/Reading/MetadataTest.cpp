/*
 * Checks header metadata through its whole life: created from the dictionary, read from a clip,
 * edited, serialized and parsed again. Most tests load a clip into FileInMemory, change either the
 * sets in its PartitionMetadata or the raw bytes, and then judge the result by a second parse or
 * by another program. Tests about single values work in a scratch PartitionMetadata with no file
 * behind it. Edits to the metadata do not reach the bytes of the source until a test serializes
 * them and copies them there, so the source can still serve as the unedited file. No state passes
 * from one test to the next.
 */
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/LocalSet.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Metadata/GenerationUIDWriterListener.h"
#include "platform/MXF/Metadata/Structural/Visitors.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Types/Platform.h"
#include "tests/Support/Command.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/platform/MXF/Reading/FileInMemory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace MXF::SDK;
using namespace Metadata;
using namespace Structural;
using namespace TestSupport;
using GenericContainer::RP224UniversalLabels::EssenceContainerKind;
using Templates::Rational32;
using Templates::Rational64;

TEST(MxfDictionary, EveryClassCanBeCreatedAndKnowsItsAAFName)
{
    PartitionMetadata metadata;
    const MetaMetadata::Dictionary& dictionary = metadata.dictionary();
    // The comparison is by address: a new set must point to the dictionary's own entry for its
    // key, and an equal copy would fail.
    for (const MetaMetadata::ClassDefinition& definition : dictionary.classes())
        EXPECT_EQ(metadata.createMetadataSet(definition.key).definition(), &definition) << definition.symbol;

    // A class or property has a symbol for MXF and a separate name for AAF, which may differ, as
    // Preface and Header do. Whether it is required is likewise kept apart for the two formats.
    EXPECT_EQ(dictionary.classNamed("Preface").aafName, "Header");
    EXPECT_EQ(dictionary.findProperty(0x4403)->aafName, "Slots");
    EXPECT_TRUE(dictionary.propertyNamed("EssenceLength").isRequiredInAAF);
    EXPECT_FALSE(dictionary.propertyNamed("EssenceLength").isRequiredInMXF);

    // A class without a typed class of its own is served by its nearest ancestor's.
    MetadataSet& vc1 = metadata.createMetadataSet(dictionary.classNamed("VC1VideoDescriptor").key);
    // The cast is on a pointer, so a set of the wrong type gives null and a failed expectation
    // rather than an exception.
    EXPECT_TRUE(dynamic_cast<CDCIEssenceDescriptor*>(&vc1));
}

// Takes picture width and bit depth from MediaInfo's reading of the same file instead of fixed
// numbers, so the test holds for whatever size a coding's clip has.
TEST(MxfMetadata, AgreesWithMediaInfoAboutForeignFiles)
{
    const std::pair<ClipCoding, EssenceContainerKind> cases[] = {
        {ClipCoding::MPEG2OpenGOP, EssenceContainerKind::MPEG_ES},
        {ClipCoding::D10, EssenceContainerKind::D10},
        {ClipCoding::DV25, EssenceContainerKind::DV},
        {ClipCoding::VC3, EssenceContainerKind::VC3},
        {ClipCoding::AVCLongGOP, EssenceContainerKind::AVCByteStream},
        {ClipCoding::ProRes, EssenceContainerKind::ProRes},
        {ClipCoding::JPEG2000, EssenceContainerKind::JPEG2000},
    };
    for (const auto& [coding, kind] : cases) {
        SCOPED_TRACE(static_cast<int>(coding));
        const std::string path = op1aClip({.coding = coding, .frames = 5, .channels = 2});
        FileInMemory file(readFile(path));
        const auto& material = file.first<MaterialPackage>();
        const auto& picture = file.first<CDCIEssenceDescriptor>();

        EXPECT_EQ(operationalPattern(*file.metadata), OperationalPatternULs::op1a);
        EXPECT_EQ(startTimecode(material).toString(), L"10:00:00:00");
        // Five frames at 25 per second, thus a fifth of a second.
        EXPECT_EQ(packageDurationInSeconds(material), Rational64(5, 25));
        EXPECT_EQ(std::to_string(*picture.displayWidth()), mediaInfo(path, "Video;%Width%"));
        EXPECT_EQ(std::to_string(*picture.componentDepth()), mediaInfo(path, "Video;%BitDepth%"));
        EXPECT_EQ(picture.videoLineMap.count(), 2u);
        EXPECT_EQ(GenericContainer::RP224UniversalLabels::essenceContainerInfo(*picture.essenceContainer()).kind, kind);

        // Index 1 is the sound track because getAllEssenceTracks lists the picture first. Using
        // at() makes a clip without sound throw here instead of reading past the end.
        const TimelineTrack& sound = *getAllEssenceTracks(material).at(1);
        const SourceClip& clip = *firstSourceClip(sound);
        // The material package does not describe its essence. The path to the descriptor runs from
        // the clip to the file package it names, then to the track with the clip's source track
        // ID, then to that track's descriptor. The casts are to references, so a wrong type throws
        // std::bad_cast and ends the case.
        const auto& filePackage = dynamic_cast<SourcePackage&>(*clip.sourcePackage());
        const auto& descriptor = dynamic_cast<GenericSoundEssenceDescriptor&>(
            *descriptorOf(filePackage, *filePackage.trackByID(*clip.sourceTrack())));
        EXPECT_EQ(descriptor.audioSamplingRate(), Rational32(48000));
        EXPECT_EQ(descriptor.channelCount(), 2u);
    }
}

// The properties read here have no fixed local tag, so their values are found only if the file's
// primer maps the tag to the right label.
TEST(MxfMetadata, ResolvesDynamicTagsThroughThePrimer)
{
    // Forty frames are more than three times the group length of 12 expected below.
    FileInMemory mpeg(readFile(op1aClip({.coding = ClipCoding::MPEG2OpenGOP, .frames = 40})));
    EXPECT_EQ(mpeg.first<MPEG2VideoDescriptor>().bPictureCount(), 2);
    EXPECT_EQ(mpeg.first<MPEG2VideoDescriptor>().maxGOP(), 12);

    FileInMemory avc(readFile(op1aClip({.coding = ClipCoding::AVCLongGOP, .frames = 40})));
    // The using declaration keeps the base's other visit overloads in sight, which the override
    // for AVCSubDescriptor would otherwise hide.
    struct : Visitors::NullMetadataSetVisitor {
        using NullMetadataSetVisitor::visit;
        void visit(const AVCSubDescriptor& descriptor) override { profile = descriptor.avcProfile(); }
        // Stays empty if the visit never reaches an AVCSubDescriptor, and an empty optional does
        // not equal 100, so a wrong sub-descriptor type fails the test too.
        std::optional<std::uint8_t> profile;
    } visitor;
    avc.first<CDCIEssenceDescriptor>().linkedSubDescriptor(0)->accept(visitor);
    EXPECT_EQ(visitor.profile, 100);
}

// The cases run in order on one primer and build on each other, because declare() adds a label
// that it does not find. Moving a case changes the tags expected after it.
TEST(MxfMetadata, ThePrimerGivesALabelTheTagItWasFirstDeclaredUnder)
{
    constexpr auto read = "060e2b34.01010101.0f010101.01000000"_ul;
    constexpr auto readAgain = "060e2b34.01010101.0f010101.02000000"_ul;
    constexpr auto other = "060e2b34.01010101.0f010101.03000000"_ul;
    PrimerPack primer;
    primer.add(0x8123, read);
    primer.add(0x3c0a, "060e2b34.01010101.01011502.00000000"_ul);
    // Occupies the highest tag, so the search for a free dynamic tag has to step down to 0xfffe.
    primer.add(0xffff, readAgain);
    primer.add(0x8124, read); // A second tag of a label, as some files carry.

    // Takes the label by value, so the constants above keep their own version.
    auto withVersion = [](Types::UniversalLabel label, std::uint8_t version) {
        label[Types::UniversalLabel::versionByte] = version;
        return label;
    };
    // A static tag of 0 stands for a label that has none and needs a dynamic tag.
    const struct {
        Types::UniversalLabel label;
        std::uint16_t staticTag;
        std::uint16_t tag;
    } cases[] = {
        {read, 0, 0x8123},
        {withVersion(read, 0x0d), 0x1234, 0x8123}, // The registry version does not tell labels apart.
        {readAgain, 0, 0xffff},
        {other, 0, 0xfffe},                                         // The highest free dynamic tag.
        {withVersion(other, 5), 0, 0xfffe},                         // Declared now.
        {"060e2b34.01010101.0f010101.04000000"_ul, 0x3c0a, 0xfffd}, // Its static tag is taken.
        {"060e2b34.01010101.0f010101.05000000"_ul, 0x3c0b, 0x3c0b},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(primer.declare(entry.label, entry.staticTag), entry.tag) << entry.label.toString();

    // Four entries were added by hand, and three of the declarations were new: `other` and the two
    // labels written out in the table. The remaining declarations found an existing entry.
    EXPECT_EQ(primer.entries().size(), 7u);
    // The second tag still leads to its label when reading, although declare() answers with the
    // first one.
    EXPECT_EQ(*primer.labelOf(0x8124), read);
    // A primer rebuilt from its written form must give the same tag, again whatever the version in
    // the label.
    EXPECT_EQ(PrimerPack(primer.value()).declare(withVersion(other, 9), 0), 0xfffe);
}

TEST(MxfMetadata, WhatIsUnknownSurvivesReadingAndWriting)
{
    constexpr auto setKey = "060e2b34.02530101.0f010101.01010100"_ul;
    constexpr auto packKey = "060e2b34.02050101.0f010101.01010200"_ul;
    constexpr auto label = "060e2b34.01010101.0f010101.01000000"_ul;
    FileInMemory file(readFile(op1aClip({})));
    // The set has a key that the dictionary need not know, and its element is stored under a label
    // with raw bytes, so nothing can be interpreted on the way through.
    file.metadata->createMetadataSet(setKey).setValue(label, {1, 2, 3});
    file.first<Preface>().setValue(label, {4, 5});
    Bytes bytes = file.metadata->serialize();
    // Follows the last set as a separate packet, to show that packets which are not sets are kept
    // too.
    KLV::appendKLV(bytes, packKey, Bytes{6, 7, 8});

    const PartitionMetadata_ptr again = PartitionMetadata::parse(bytes);
    // Compares all bytes, the appended pack included, so both the content and its order must be
    // unchanged.
    EXPECT_EQ(again->serialize(), bytes);
    // The pack is kept for writing but does not count as a set.
    EXPECT_EQ(again->sets().size(), file.metadata->sets().size());
    // The set created last is also the last one after parsing, because the default serialization
    // keeps the order of the sets.
    const Element& element = again->sets().back()->elements().at(0);
    EXPECT_EQ(element.label, label);
    EXPECT_EQ(element.value, (Bytes{1, 2, 3}));
    EXPECT_EQ(findPreface(*again)->elements().back().value, (Bytes{4, 5}));
    // The other order may move sets about, so only the size can be compared: an equal size shows
    // that nothing was left out.
    EXPECT_EQ(again->serialize(SerializationOrder::DepthFirst).size(), bytes.size());
}

TEST(MxfMetadata, EditedMetadataIsReadByOtherPrograms)
{
    FileInMemory file(readFile(op1aClip({})));
    const auto listener = std::make_shared<Listeners::GenerationUIDWriterListener>();
    auto& identification = file.first<Identification>();
    // The listener gets its identification and is attached before the edits, since it can note
    // only changes made while it listens.
    listener->setIdentification(identification);
    file.metadata->addMetadataListener(listener);

    const Types::UMID32 newUID = Types::Factories::UID::generateBasicUMID();
    // Replaces the UMID wherever the metadata uses it, not just in the package. The last check of
    // this test relies on that: the material package's clip must still lead to the renamed file
    // package.
    file.metadata->replaceUMID(*file.first<SourcePackage>().packageUID(), newUID);
    // The second character lies beyond U+FFFF and takes two UTF-16 units, so the name also tests
    // surrogate pairs.
    file.first<MaterialPackage>().name(L"\u00e9\U0001F3AC");
    identification.platform(std::nullopt);
    identification.companyName(L"");
    listener->writeGeneration();
    // EssenceContainerData was not edited directly. It carries the new generation because
    // replaceUMID changed its link to the package, while the track below was untouched and has
    // none.
    EXPECT_EQ(file.first<EssenceContainerData>().generationUID(), identification.thisGenerationUID());
    EXPECT_FALSE(file.first<TimelineTrack>().generationUID());

    const MXFIO::Partition& header = *file.reader.headerPartition();
    const std::uint64_t space = header.headerMetadataEnd() - header.headerMetadataStart();
    Bytes bytes = file.metadata->serialize(SerializationOrder::DepthFirst);
    // Must stop the test on failure: the sizes are unsigned, so a larger block would make the
    // subtraction below wrap round to a huge fill.
    ASSERT_LT(bytes.size(), space);
    // The fill takes up what the shorter metadata leaves of the old space. Without it, remains of
    // the old sets would follow the new ones, and the essence has to keep its offset.
    KLV::appendFill(bytes, space - bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.source.bytes.data() + header.headerMetadataStart());

    const TempDirectory folder;
    writeFile(folder.file("edited.mxf"), file.source.bytes);
    expectPlayableMxf(folder.file("edited.mxf"));
    // A second program has to find the name, in UTF-8, so an encoding error that the reader and
    // writer here share would not pass unnoticed.
    EXPECT_NE(outputOf("ffprobe -v error -show_format " + folder.file("edited.mxf")).find("name=\u00e9\U0001F3AC"),
              std::string::npos);
    const FileInMemory edited(file.source.bytes);
    EXPECT_EQ(edited.first<MaterialPackage>().name(), L"\u00e9\U0001F3AC");
    EXPECT_EQ(firstSourceClip(*getAllEssenceTracks(edited.first<MaterialPackage>()).at(0))->sourcePackageUID(), newUID);
}

TEST(MxfMetadata, CopiesAreDeepAndDetachedSetsAreNotWritten)
{
    PartitionMetadata scratch;
    auto& sound = scratch.create<AES3AudioEssenceDescriptor>();
    auto& label = scratch.create<AudioChannelLabelSubDescriptor>();
    label.rfc5646SpokenLanguage("en-US");
    sound.addLinkedSubDescriptor(0, label);
    sound.audioRefLevel(-20);
    // The array goes from {1, 3} to {1, 2, 3} with the insertion, and to {2, 3} once index 0 is
    // removed.
    sound.channelStatusMode.assign({1, 3});
    sound.channelStatusMode.insert(1, 2);
    sound.channelStatusMode.remove(0);

    FileInMemory file(readFile(op1aClip({})));
    auto& multiple = file.first<MultipleDescriptor>();
    // A set can be referred to only within its own metadata. A set from elsewhere has to be
    // brought in with copyOf(), as below.
    EXPECT_THROW(multiple.subDescriptors.append(sound), Exceptions::OperationNotAllowed);
    // Detaches the clip's own sound descriptor. It is not deleted from memory, but as nothing owns
    // it any more, the serialized metadata must hold one sound descriptor, the copy.
    multiple.subDescriptors.remove(1);
    multiple.subDescriptors.append(file.metadata->copyOf(sound));

    const PartitionMetadata_ptr again = PartitionMetadata::parse(file.metadata->serialize());
    ASSERT_EQ(again->sets<GenericSoundEssenceDescriptor>().size(), 1u);
    const auto& copy = *again->sets<AES3AudioEssenceDescriptor>().at(0);
    EXPECT_EQ(copy.audioRefLevel(), -20);
    EXPECT_EQ(copy.channelStatusMode(), (std::vector<std::uint8_t>{2, 3}));
    // The label was linked to the original in the scratch metadata, so finding it here shows that
    // copyOf() also copied the sets that the descriptor owns.
    EXPECT_EQ(dynamic_cast<MCALabelSubDescriptor&>(*copy.linkedSubDescriptor(0)).rfc5646SpokenLanguage(), "en-US");

    // Matches by the address of the set, so it finds only elements of this copy. Its channel count
    // was never given a value.
    const auto lacksChannelCount = [&](const auto& element) {
        return element.set == &copy && element.property->symbol == "ChannelCount";
    };
    const auto incomplete = again->incompleteElements();
    EXPECT_TRUE(std::any_of(incomplete.begin(), incomplete.end(), lacksChannelCount));
    // The source still has its original bytes, so this reads the unedited clip, where nothing
    // required is lacking.
    EXPECT_TRUE(FileInMemory(file.source.bytes).metadata->incompleteElements().empty());
}

TEST(MxfMetadata, SurvivesCyclesAndRefusesImpossibleValues)
{
    FileInMemory file(readFile(op1aClip({})));
    auto& sequence = file.first<Sequence>();
    sequence.structuralComponents.append(sequence);
    // What matters is that the walk returns at all, although the sequence now holds itself. Two
    // walks must also find the same number of sets.
    EXPECT_EQ(ownedTree(*file.metadata->sets().front()).size(), ownedTree(*file.metadata->sets().front()).size());
    // Writing a cycle is possible; it is the reader that refuses it.
    EXPECT_THROW(PartitionMetadata::parse(file.metadata->serialize()), Exceptions::BrokenReference);

    // The header claims 4294967295 items of 16 bytes, with none behind it. setValue() stores raw
    // bytes without a check, and the failure comes when the typed accessor decodes them.
    sequence.setValue(sequence.structuralComponents.definition(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 16});
    EXPECT_THROW(sequence.structuralComponents(), Exceptions::InvalidLength);
    sequence.setValue(sequence.dataDefinition.definition(), {1, 2, 3});
    EXPECT_THROW(sequence.dataDefinition(), Exceptions::InvalidLength);

    // 40000 characters take 80000 bytes in UTF-16, more than the 65535 that an item's two-byte
    // length can express. The name is accepted in memory and refused on writing.
    file.first<MaterialPackage>().name(std::wstring(40000, L'x'));
    EXPECT_THROW(file.metadata->serialize(), Exceptions::InvalidLength);
}

TEST(MxfMetadata, EditsItemsOnlyInAValueThatHoldsThem)
{
    PartitionMetadata scratch;
    auto& sound = scratch.create<AES3AudioEssenceDescriptor>();
    auto& modes = sound.channelStatusMode;
    // Requires both the exception and the property's symbol in its message, so that a user can
    // tell which value is damaged.
    const auto expectNamedBadLength = [](const std::function<void()>& use) {
        try {
            use();
            ADD_FAILURE() << "no failure";
        } catch (const Exceptions::InvalidLength& failure) {
            EXPECT_NE(std::wstring(failure.what()).find(L"ChannelStatusMode"), std::wstring::npos) << failure.what();
        }
    };
    const Bytes damaged[] = {
        {0, 0, 0},                   // shorter than its header
        {0, 0, 0, 2, 0, 0, 0, 1, 7}, // two items, one there
        {0, 0, 0, 1, 0, 0, 0, 0},    // items of no bytes
        {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1},
    };
    for (const Bytes& value : damaged) {
        sound.setValue(modes.definition(), value);
        expectNamedBadLength([&] { modes.count(); });
        expectNamedBadLength([&] { modes(0); });
        expectNamedBadLength([&] { modes.insert(0, 1); });
        expectNamedBadLength([&] { modes.append(1); });
        expectNamedBadLength([&] { modes.remove(0); });
        // The failed edits must not have altered the value, not even in part.
        EXPECT_EQ(*sound.value(modes.definition()), value) << "left as it was";
    }

    // An empty value counts as an array of no items, unlike the damaged ones above: it can be
    // appended to, but index 0 cannot be removed nor index 1 inserted at.
    sound.setValue(modes.definition(), {}); // as some writers give a property that they have no value for
    EXPECT_THROW(modes.remove(0), Exceptions::IndexOutOfBounds);
    EXPECT_THROW(modes.insert(1, 1), Exceptions::IndexOutOfBounds);
    modes.append(3);
    // The array is now {1, 3}, so index 2 names no item to remove and index 3 lies beyond the end
    // for an insertion.
    modes.insert(0, 1);
    EXPECT_THROW(modes.remove(2), Exceptions::IndexOutOfBounds);
    EXPECT_THROW(modes.insert(3, 1), Exceptions::IndexOutOfBounds);
    modes.remove(1);
    EXPECT_EQ(modes(), (std::vector<std::uint8_t>{1}));
}

/// Where the header metadata of a file holds the item of a reference, or of an InstanceUID: the offset of its UUID.
std::size_t referenceAt(const std::string& bytes, std::uint16_t tag, const Types::UUID& uid)
{
    const std::string target(reinterpret_cast<const char*>(uid.rawBuffer()), Types::UUID::size());
    // An item starts with its tag, high byte first, and a two-byte length, here 16 for one UUID.
    const std::string single = std::string{char(tag >> 8), char(tag & 0xFF), 0, 16};
    // The same UUID stands in the file as a set's InstanceUID and in the references to it, so the
    // bytes before a match decide. In a batch they are 12: tag, length, four bytes of count and
    // four of item size. The length there is not compared, as it depends on the count.
    for (std::size_t at = bytes.find(target); at != std::string::npos; at = bytes.find(target, at + 1)) {
        // A single reference, or the first of a batch after its count and item size.
        if ((at >= 4 && bytes.compare(at - 4, 4, single) == 0) ||
            (at >= 12 && bytes.compare(at - 12, 2, single, 0, 2) == 0 &&
             bytes.compare(at - 4, 4, std::string{0, 0, 0, 16}) == 0))
            return at;
    }
    throw std::runtime_error("no such item");
}

TEST(MxfMetadata, RefusesAStrongReferenceThatLeadsNowhereToAnotherClassOrBack)
{
    const std::string original = readFile(op1aClip({.frames = 3}));
    const FileInMemory file(original);
    const auto& material = file.first<MaterialPackage>();
    // tracks() counts all tracks of the package, so the picture is at index 1 here, while
    // getAllEssenceTracks has the sound there.
    const Track& picture = *material.tracks(1);
    const Track& sound = *material.tracks(2);
    const Sequence& sequence = *picture.sequence();
    // An identifier that names no set in the file. It also serves for the package below, where it
    // need not resemble the one it replaces.
    const Types::UUID flipped = [&] {
        Types::UUID uid = sequence.instanceUID();
        // A bit of the part that ffmpeg counts up would name another set.
        const_cast<std::uint8_t*>(uid.rawBuffer())[0] ^= 0x04;
        return uid;
    }();

    const std::wstring pictureTrack = L"TrackSegment of the TimelineTrack set " + picture.instanceUID().toString();
    // `stored` is looked up under `tag` and overwritten with `patched`, and the message must
    // contain all the fragments. Changing a sequence's own InstanceUID gives the same message as
    // changing the track's reference, since in both cases the track's link is what breaks.
    const struct {
        const char* name;
        std::uint16_t tag;
        Types::UUID stored;
        Types::UUID patched;
        std::vector<std::wstring> message;
    } cases[] = {
        {"a bit of a track's sequence", 0x4803, sequence.instanceUID(), flipped, {pictureTrack, L"which is no set"}},
        {"a bit of a package of the content storage",
         0x1901,
         file.first<ContentStorage>().packages(0)->instanceUID(),
         flipped,
         {L"Packages of the ContentStorage set", L"which is no set"}},
        {"a bit of a sequence's own InstanceUID",
         0x3c0a,
         sequence.instanceUID(),
         flipped,
         {pictureTrack, L"which is no set"}},
        {"a track's sequence that is another track",
         0x4803,
         sequence.instanceUID(),
         sound.instanceUID(),
         {pictureTrack, L"names the TimelineTrack set " + sound.instanceUID().toString(), L"where a Segment is due"}},
        {"a sequence that holds itself",
         0x1001,
         sequence.structuralComponents(0)->instanceUID(),
         sequence.instanceUID(),
         {L"ComponentObjects of the Sequence set " + sequence.instanceUID().toString(),
          L"leads back to the Sequence set " + sequence.instanceUID().toString() + L" that owns it"}},
        {"a track's sequence that another track holds",
         0x4803,
         sequence.instanceUID(),
         sound.sequence()->instanceUID(),
         {L"TrackSegment of the TimelineTrack set",
          L"names the Sequence set " + sound.sequence()->instanceUID().toString(),
          L"which another strong reference holds already"}},
    };
    for (const auto& [name, tag, stored, patched, message] : cases) {
        SCOPED_TRACE(name);
        std::string bytes = original;
        // Replaces 16 bytes with 16, so lengths and offsets in the file stay valid and the
        // reference is the one thing wrong.
        bytes.replace(referenceAt(bytes, tag, stored), Types::UUID::size(),
                      reinterpret_cast<const char*>(patched.rawBuffer()), Types::UUID::size());
        try {
            // The constructor already loads the header metadata, so no further call is needed to
            // provoke the failure.
            FileInMemory broken(bytes);
            ADD_FAILURE() << "the header metadata was read";
        } catch (const Exceptions::InvalidFormat& failure) {
            // Catches the broader type, so that another format error is reported with its text
            // below instead of leaving the test as a stray exception.
            EXPECT_TRUE(dynamic_cast<const Exceptions::BrokenReference*>(&failure));
            const std::wstring text = failure.what();
            for (const std::wstring& part : message)
                EXPECT_NE(text.find(part), std::wstring::npos) << Platform::wstringToString(text);
        }
    }

    // Sets that nothing owns may refer to what they like, and be of classes that no dictionary knows; and a
    // descriptor may own a writer's private set, which the reader keeps as it stands.
    FileInMemory extended(original);
    const Types::UUID privateSet = Types::Factories::UID::generateUUID();
    // A batch of one item of 16 bytes. It is set as a raw value because the set it names is not
    // among the metadata's sets.
    Bytes ownsPrivateSet{0, 0, 0, 1, 0, 0, 0, 16};
    ownsPrivateSet.insert(ownsPrivateSet.end(), privateSet.rawBuffer(), privateSet.rawBuffer() + Types::UUID::size());
    auto& descriptor = extended.first<CDCIEssenceDescriptor>();
    descriptor.setValue(descriptor.linkedSubDescriptors.definition(), ownsPrivateSet);
    Bytes bytes = extended.metadata->serialize();
    // Builds a local set by hand: the InstanceUID under 0x3c0a, then one more item, wrapped in a
    // packet with the given key.
    const auto addSet = [&](const KLV::Key& key, const Types::UUID& uid, std::uint16_t tag, const Bytes& item) {
        Bytes value;
        KLV::appendItem(value, key, 0x3c0a, uid.bytes());
        KLV::appendItem(value, key, tag, item);
        KLV::appendKLV(bytes, key, value);
    };
    // One reference, made of sixteen bytes 0x5A, which name no set. The Sequence that holds it has
    // no owner, so it must be accepted.
    Bytes nowhere{0, 0, 0, 1, 0, 0, 0, 16};
    nowhere.resize(nowhere.size() + 16, 0x5A);
    addSet(extended.metadata->dictionary().classNamed("Sequence").key, Types::Factories::UID::generateUUID(), 0x1001,
           nowhere);
    addSet("060e2b34.02530101.0f010101.01010100"_ul, Types::Factories::UID::generateUUID(), 0x8001, {1, 2, 3});
    // The private set comes last so that cutting the bytes back to this length removes it and
    // nothing else.
    const std::size_t withoutPrivateSet = bytes.size();
    addSet("a1b2c3d4.e5f60718.293a4b5c.6d7e8f90"_ul, privateSet, 0x8002, {4, 5});
    // Three sets were appended but the count grows by two: the private set satisfies the
    // descriptor's reference without being listed among the sets.
    EXPECT_EQ(PartitionMetadata::parse(bytes)->sets().size(), extended.metadata->sets().size() + 2);

    // The same reference that names nothing at all is broken.
    bytes.resize(withoutPrivateSet);
    try {
        PartitionMetadata::parse(bytes);
        ADD_FAILURE() << "the header metadata was read";
    } catch (const Exceptions::BrokenReference& failure) {
        // The message names the set's actual class, not CDCIEssenceDescriptor, the base class by
        // which the test asked for it.
        EXPECT_NE(std::wstring(failure.what()).find(L"SubDescriptors of the MPEGVideoDescriptor"), std::wstring::npos)
            << Platform::wstringToString(failure.what());
    }
}

TEST(MxfMetadata, DescriptorVisitsRunFromTheRootDown)
{
    struct : Visitors::DelegateConstDescriptorVisitor {
        using BasicDelegateDescriptorVisitor::visit;
        // Does not call the base, so the chain of delegated visits ends here.
        void visit(const FileDescriptor&) override { order += "file "; }
        void visit(const CDCIEssenceDescriptor& descriptor) override
        {
            // The visit climbs to the parent class first and adds its own word afterwards, which
            // gives the order from the root down. Without this call the result would be just
            // "cdci".
            BasicDelegateDescriptorVisitor::visit(descriptor);
            order += "cdci";
        }
        std::string order;
    } visitor;
    PartitionMetadata metadata;
    // MPEG2VideoDescriptor has no override here, so its visit is passed up to the one for
    // CDCIEssenceDescriptor.
    visitor.dispatch(metadata.create<MPEG2VideoDescriptor>());
    EXPECT_EQ(visitor.order, "file cdci");
}

} // namespace

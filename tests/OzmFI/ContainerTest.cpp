/*
 * Checks the clip reference, an XML document that ties a media file to a container handler, and
 * the way a session gets from such a document to a live handler. The reference tests store to XML
 * and load back in memory. The container tests write a clip and a reference to a temporary
 * directory, name the reference in a job and query the session built from it. Handlers count their
 * initializations, closes and live instances in behaviour objects that the test keeps, which shows
 * who was probed and who was released. A reference with a handler ID leads to that handler alone,
 * one without an ID starts a detection.
 */
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "OzmFI/ClipReference.h"
#include "OzmFI/OzmFIMediaSession.h"
#include "OzmFI/OzmFIVolumeInfoExtractor.h"
#include "Utilities/SchemaHelper.h"
#include "Utilities/UzoUtils.h"
#include "platform/Components/ComponentFactory.h"
#include "tests/OzmFI/Fixtures.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

using namespace Vantrel;
using namespace Vantrel::OzmFI;
using OzmFITest::HandlerBehaviour;
using OzmFITest::RegisteredHandler;
using TestSupport::TempDirectory;

// Widens each char on its own without decoding, so the text has to be ASCII.
std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The reference writes itself into the serializer's document, which is then saved to memory. The
// string is built from pointer and size, so it does not depend on a terminating zero.
std::string storedXml(const ClipReference& reference)
{
    Kiv::XML::XercesXMLSerializer serializer(L"ClipReference",
                                             Utilities::SchemaHelper::ozmfiClipRefSchemaDescriptors());
    reference.store(serializer);
    const auto buffer = Kiv::XML::XMLManager::saveToBuffer(*serializer.document(), true);
    return std::string(reinterpret_cast<const char*>(buffer.ptr()), buffer.size());
}

// Parses against the same schema descriptors that storedXml uses, then loads from the root
// element. The reference holds its own strings and shared pointers, so it can be returned after
// the document is gone.
ClipReference loaded(const std::string& xml)
{
    const auto document =
        Kiv::XML::XMLManager::loadFromMemory(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(),
                                             Utilities::SchemaHelper::ozmfiClipRefSchemaDescriptors());
    ClipReference reference;
    reference.load(*Kiv::XML::XMLUtils::documentElement(*document));
    return reference;
}

class OzmFIClipReference : public TestSupport::LibraryTest {};

TEST_F(OzmFIClipReference, StoresAValidDocumentAndLoadsItBack)
{
    ClipReference reference;
    // The space makes the round trip meaningful: the path is stored as a URI and has to come back
    // unchanged.
    reference.m_mediaFilePath = L"/media/clip one.pkt";
    reference.m_containerHandlerID = std::make_shared<MXF::SDK::Types::UUID>(Utilities::toMxfUuid(OzmFITest::handlerA));
    reference.m_containerHandlerName = std::make_shared<std::wstring>(L"Test packets");
    const std::string xml = storedXml(reference);

    EXPECT_EQ(TestSupport::schemaViolations(xml, Utilities::SchemaHelper::ozmfiClipRefSchemaDescriptors()), "");
    EXPECT_EQ(TestSupport::textAt(xml, "ContainerHandler/ID"), "6e.7f.1a.20.0b.3c.4d.5e.8f.90.a1.b2.c3.d4.e5.f1");
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(TestSupport::textAt(xml, "MediaURI").rfind("file://", 0), 0u);

    const ClipReference back = loaded(xml);
    EXPECT_EQ(back.m_mediaFilePath, reference.m_mediaFilePath);
    // An assertion, because the next lines dereference the pointer.
    ASSERT_TRUE(back.m_containerHandlerID);
    EXPECT_EQ(*back.m_containerHandlerID, *reference.m_containerHandlerID);
    EXPECT_EQ(*back.m_containerHandlerName, L"Test packets");

    // A name alone is not written: without its ID it would name nothing.
    reference.m_containerHandlerID.reset();
    EXPECT_EQ(TestSupport::textAt(storedXml(reference), "ContainerHandler"), "");
    EXPECT_FALSE(loaded(storedXml(reference)).m_containerHandlerName);
}

TEST_F(OzmFIClipReference, RefusesAMediaURIThatIsNoFileURL)
{
    // One URI has another scheme, the other is a plain path with no scheme. Both are refused while
    // loading, so the XML is written by hand instead of coming from store().
    for (const std::string uri : {"ftp://host/clip.pkt", "/media/clip.pkt"}) {
        const std::string xml = "<ClipReference xmlns=\"urn:ZUVO:Vantrel:OzmFI:ClipReference\"><MediaURI>" + uri +
                                "</MediaURI></ClipReference>";
        EXPECT_THROW_MESSAGE(loaded(xml), Exceptions::InvalidFormat, L"is not a File URL.");
    }
}

/// A clip file that handler A reads, and a job that names it through a clip reference.
class OzmFIContainer : public TestSupport::LibraryTest {
protected:
    // The members, and with them the path of the clip, are ready before this body runs. Handler B
    // refuses the clip unless a test changes its magic again.
    OzmFIContainer()
    {
        behaviourB.magic = "NONE";
        OzmFITest::writeContainerFile(media, {OzmFITest::pictureTrack(3)});
    }

    // The meta file may be a plain path or a URL. Tests pass another kind to see a readable
    // reference refused for its kind alone.
    JobDefinition jobFor(const std::wstring& metaFile, AssetKind kind = AssetKind::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET)
    {
        JobDefinition job;
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(kind);
        input.metaFilePath(metaFile.c_str());
        return job;
    }

    // With `named`, the reference carries the ID of handler A, otherwise just the media path. The
    // two forms go to different files, so one test can use both.
    std::wstring referenceFile(bool named)
    {
        ClipReference reference;
        reference.m_mediaFilePath = wide(media);
        if (named)
            reference.m_containerHandlerID =
                std::make_shared<MXF::SDK::Types::UUID>(Utilities::toMxfUuid(OzmFITest::handlerA));
        const std::string path = directory.file(named ? "named.ozmfi" : "detect.ozmfi");
        TestSupport::writeFile(path, storedXml(reference));
        return wide(path);
    }

    TempDirectory directory;
    const std::string media = directory.file("clip.pkt");
    // Registered handlers count into these objects. As members they outlive the registrations and
    // sessions, which are locals of the tests, so closes during cleanup still have somewhere to
    // go.
    HandlerBehaviour behaviourA, behaviourB;
};

TEST_F(OzmFIContainer, DetectsTheHandlerThatTakesTheFileOrUsesTheNamedOne)
{
    const RegisteredHandler b(OzmFITest::handlerB, L"B refuses", behaviourB);
    const RegisteredHandler a(OzmFITest::handlerA, L"A takes", behaviourA);
    {
        OzmFIMediaSession session(jobFor(referenceFile(false)));
        const auto handler = session.getContainer().queryInputContainerHandler();
        ASSERT_TRUE(handler);
        _uzoUID id{};
        handler->GetContainerHandlerID(&id);
        EXPECT_EQ(id, OzmFITest::handlerA);
        // Probed once although another handler takes the file: detection goes through the
        // registered handlers and then chooses among those that match.
        EXPECT_EQ(behaviourB.initializations, 1);
        // The refusing handler is closed as well.
        EXPECT_EQ(behaviourB.closes, 1);
        EXPECT_EQ(behaviourB.liveHandlers, 0);
    }
    // The handler and the session have to leave their scope first, since both are in use until
    // then. Only afterwards can handler A show no live instance and a single close.
    EXPECT_EQ(behaviourA.liveHandlers, 0);
    EXPECT_EQ(behaviourA.closes, 1);

    // The meta file is given as a file URL this time, which has to work like the plain path above.
    OzmFIMediaSession session(jobFor(L"file://" + referenceFile(true)));
    EXPECT_TRUE(session.getContainer().queryInputContainerHandler());
    // Still the 1 from the detection above, as both sessions share the behaviour object.
    EXPECT_EQ(behaviourB.initializations, 1) << "a named handler probes no other";
}

TEST_F(OzmFIContainer, TakesTheFirstOfSeveralMatchingHandlersAndProbesEachNameOnce)
{
    // The clip carries this magic, so B now takes it too and two handlers match.
    behaviourB.magic = "PKT1";
    HandlerBehaviour sameName;
    const RegisteredHandler a(OzmFITest::handlerA, L"A", behaviourA);
    const RegisteredHandler b(OzmFITest::handlerB, L"B", behaviourB);
    // Has an ID of its own but repeats the name of the first handler. Detection goes by name here:
    // the repeated one is reported as a duplicate and not initialized.
    const RegisteredHandler c(uzoUid("6E7F1A20-0B3C-4D5E-8F90-A1B2C3D4E5F3"), L"A", sameName);
    TestSupport::LogCapture log;

    OzmFIMediaSession session(jobFor(referenceFile(false)));
    const auto handler = session.getContainer().queryInputContainerHandler();
    _uzoUID id{};
    handler->GetContainerHandlerID(&id);
    EXPECT_EQ(id, OzmFITest::handlerA);
    EXPECT_EQ(sameName.initializations, 0);
    EXPECT_TRUE(log.contains(L"Duplicate name 'A' in container handler definitions"));
    EXPECT_TRUE(log.contains(L"Multiple matching container handlers: 6e.7f.1a.20.0b.3c.4d.5e.8f.90.a1.b2.c3.d4.e5.f1, "
                             L"6e.7f.1a.20.0b.3c.4d.5e.8f.90.a1.b2.c3.d4.e5.f2 -- the first one will be taken."));
    // The match that was not chosen is released as soon as the query is over, while the session
    // and the chosen handler are still alive.
    EXPECT_EQ(behaviourB.liveHandlers, 0);

    // One feeder serves every handler of the file.
    auto& container = session.getContainer();
    EXPECT_EQ(container.queryFeeder(wide(media)), container.queryFeeder(wide(media)));
}

TEST_F(OzmFIContainer, ANamedHandlerThatRefusesGivesNoHandlerAndIsAskedAgainNextTime)
{
    const RegisteredHandler a(OzmFITest::handlerA, L"A takes", behaviourA);
    const RegisteredHandler b(OzmFITest::handlerB, L"B refuses", behaviourB);
    // Built by hand because referenceFile(true) names handler A, and this reference has to name
    // the one that refuses.
    ClipReference reference;
    reference.m_mediaFilePath = wide(media);
    reference.m_containerHandlerID = std::make_shared<MXF::SDK::Types::UUID>(Utilities::toMxfUuid(OzmFITest::handlerB));
    const std::string path = directory.file("refused.ozmfi");
    TestSupport::writeFile(path, storedXml(reference));

    OzmFIMediaSession session(jobFor(wide(path)));
    EXPECT_FALSE(session.getContainer().queryInputContainerHandler());
    EXPECT_EQ(behaviourB.closes, 1) << "closed although it refused";
    EXPECT_EQ(behaviourB.liveHandlers, 0);
    EXPECT_EQ(behaviourA.initializations, 0) << "no detection in its place";
    // Asked again in the same session on purpose, as a new session would have nothing to remember
    // in any case.
    EXPECT_FALSE(session.getContainer().queryInputContainerHandler());
    EXPECT_EQ(behaviourB.initializations, 2) << "an empty handler is not remembered";
}

TEST_F(OzmFIContainer, AHandlerThatCannotBeCreatedEndsTheDetection)
{
    const RegisteredHandler a(OzmFITest::handlerA, L"A takes", behaviourA);
    // Registered directly with the component registry, because the factory function itself has to
    // fail. The component type makes detection regard it as a container handler.
    const _uzoUID broken = uzoUid("6E7F1A20-0B3C-4D5E-8F90-A1B2C3D4E5F4");
    const auto registry = uzoQuery<Jovix::Uzo::IComponentRegistry>(Utilities::uzoComponentFactory());
    registry->registerClass({broken, L"Z broken",
                             []() -> UzoPtr<IUzoUnknown> { throw std::runtime_error("no such handler"); },
                             Pelk::UzoCompType_StreamingContainerReader});

    OzmFIMediaSession session(jobFor(referenceFile(false)));
    // The runtime_error of the factory function arrives as an ObjectCreationError. The broken
    // handler is not skipped: the whole query fails, even though handler A could read the file.
    EXPECT_THROW_MESSAGE(session.getContainer().queryInputContainerHandler(), Exceptions::ObjectCreationError,
                         L"Failed create IContainerBase object instance from Component ID '");
    // No guard object owns this registration, so it is removed by hand. The checks above it are
    // EXPECT macros, which do not leave the test when they fail, so this line is still reached.
    registry->unregisterClass(broken);
    EXPECT_EQ(behaviourA.liveHandlers, 0) << "the handler found before is released";
    // Compared with each other and not with a number, so it holds however often A was asked before
    // the failure.
    EXPECT_EQ(behaviourA.closes, behaviourA.initializations);
}

TEST_F(OzmFIContainer, RefusesInputsThatAreNoClipReference)
{
    const RegisteredHandler a(OzmFITest::handlerA, L"A", behaviourA);
    // Reads the clip reference without looking for a handler, so each exception comes from the
    // input itself. The session is taken by value and can be passed as a temporary.
    const auto inputOf = [](OzmFIMediaSession session) { session.getContainer().inputClipReference(); };
    // The reference file is a good one; only the asset kind of the job is wrong.
    EXPECT_THROW_MESSAGE(
        inputOf(OzmFIMediaSession(jobFor(referenceFile(false), AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET))),
        Exceptions::InvalidFormat, L"The media asset is not of Ozm|FI type");
    EXPECT_THROW_MESSAGE(inputOf(OzmFIMediaSession(jobFor(L"ftp://host/clip.ozmfi"))), Exceptions::IOError,
                         L"Cannot use FTP urls");
    EXPECT_THROW_MESSAGE(inputOf(OzmFIMediaSession(jobFor(L""))), Exceptions::IOError,
                         L"Input Ozm|FI meta filepath is empty.");
    // A missing file is reported as InvalidStructure, not as the IOError of the two path checks
    // above.
    EXPECT_THROW_MESSAGE(inputOf(OzmFIMediaSession(jobFor(wide(directory.file("missing.ozmfi"))))),
                         Exceptions::InvalidStructure, L"Failed to load Ozm|FI clip reference file '");
}

TEST_F(OzmFIContainer, VolumeExtractionRefusesFoldersAndListsNoClipForAFileThatNoHandlerTakes)
{
    // The refusing handler is the only one registered, so detection ends without a match. That is
    // no error for a volume: the result just lists no clip.
    const RegisteredHandler b(OzmFITest::handlerB, L"B refuses", behaviourB);
    const std::wstring output = wide(directory.file("out/refs"));

    const VolumeInfo volume = OzmFIVolumeInfoExtractor(wide(media).c_str(), output.c_str(), L"cam").extract();
    EXPECT_EQ(std::wstring(volume.volumeName()), L"Unknown");
    EXPECT_EQ(volume.clipInfoCount(), 0u);
    // Both levels of the output folder are new. They are created even though no reference is
    // written into them.
    EXPECT_TRUE(std::filesystem::is_directory(directory.file("out/refs")));
    EXPECT_TRUE(std::filesystem::is_empty(directory.file("out/refs")));

    EXPECT_THROW_MESSAGE(OzmFIVolumeInfoExtractor(wide(directory.path()).c_str(), output.c_str(), L"cam").extract(),
                         Exceptions::NotImplemented, L"Vantrel doesn't support handling Volumes via Ozm|FI.");
    // Here the existing clip file is passed as the output folder.
    EXPECT_THROW_MESSAGE(OzmFIVolumeInfoExtractor(wide(media).c_str(), wide(media).c_str(), L"cam").extract(),
                         Exceptions::OperationNotAllowed, L"is a path to file.");
}

} // namespace

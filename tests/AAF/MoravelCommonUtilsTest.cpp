/*
 * Checks the helpers that look up mobs in a container, turn locators into paths and translate
 * product identification. The lookups run first on an empty container and then on one filled
 * through PutIntoFile(), so that both the refusals and the choice among several mobs are seen. The
 * last test changes the process-wide client ID and has to reset it.
 */
#include "AAF/MoravelCommonUtils.h"

#include "platform/AAF/Authoring/Filelist.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LogCapture.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/UserProductInfo.h>

namespace {

using namespace Vantrel;
using namespace Vantrel::AAF;
namespace Moravel = Moravel14::Zuvo::Generic;

// Timecode and edit rate are the same for every clip, so two clips differ only in their tape and
// name.
Moravel::Filelist clipFrom(const Moravel::PhysicalMobDescription& tape, const std::wstring& name)
{
    return Moravel::Filelist(Moravel::TimeCode(25, false, 0), name, 25, tape);
}

TEST(MoravelCommonUtils, FindsTheMasterAndPhysicalMobs)
{
    Moravel::ContainerIF empty;
    EXPECT_THROW_MESSAGE(getMasterMob(empty), Exceptions::InvalidElement, L"Could not find a valid MasterMob");
    EXPECT_THROW_MESSAGE(getPhysicalSourceMob(empty), Exceptions::InvalidElement,
                         L"Could not find physical source mob.");
    EXPECT_THROW_MESSAGE(getMatchingPhysicalSourceMob(empty, nullptr), Exceptions::InvalidFormat,
                         L"without Mob ID for context.");
    // A freshly created ID belongs to no mob in this test, so a lookup by it cannot succeed
    // through a match.
    const auto wanted = std::make_shared<MXF::SDK::Types::UMID32>(Moravel::MobID::createUnique().umid());
    EXPECT_THROW_MESSAGE(getMatchingPhysicalSourceMob(empty, wanted), Exceptions::InvalidFormat,
                         L"with the given ID: '" + wanted->toString(MXF::SDK::Types::StringRepresentation::DottedHex));

    // Two clips from two tapes: the first master mob counts, and either tape is the one physical mob no more.
    const Moravel::PhysicalMobDescription tape{.mobName = L"TAPE 1", .tracks = {{Moravel::TrackKind::Picture, 1, 1}}};
    const Moravel::PhysicalMobDescription otherTape{.mobName = L"TAPE 2"};
    Moravel::ContainerIF container;
    const Moravel::Filelist first = clipFrom(tape, L"First");
    first.PutIntoFile(container);
    EXPECT_EQ(getPhysicalSourceMob(container).GetName(), L"TAPE 1");
    clipFrom(otherTape, L"Second").PutIntoFile(container);
    EXPECT_EQ(getMasterMob(container).GetName(), L"First");
    EXPECT_THROW(getPhysicalSourceMob(container), Exceptions::InvalidElement);
    // Neither tape has the wanted ID. Unlike in the empty container this is no failure: the first
    // tape is the answer, just as without an ID.
    EXPECT_EQ(getMatchingPhysicalSourceMob(container, wanted)->GetName(), L"TAPE 1");
    EXPECT_EQ(getMatchingPhysicalSourceMob(container, nullptr)->GetName(), L"TAPE 1");
}

TEST(MoravelCommonUtils, DecodesLocatorsIntoPaths)
{
    // In the first locator %C3%A4 are the two UTF-8 bytes of one character, U+00E4, so escapes
    // cannot be turned into characters one by one.
    const struct {
        const wchar_t* locator;
        const wchar_t* path;
    } cases[] = {
        {L"file:///media/Clip%2001/V%C3%A4.mxf", L"/media/Clip 01/V\u00e4.mxf"},
        {L"file:///media/Clip 01/A1.mxf", L"/media/Clip 01/A1.mxf"}, // repaired before it is decoded
        {L"/media/Clip 01/A1.mxf", L"/media/Clip 01/A1.mxf"},
        {L"\\\\server\\share\\A1.mxf", L"//server/share/A1.mxf"},
        {L"", L""},
    };
    for (const auto& [locator, path] : cases)
        EXPECT_EQ(decodeLocator(locator), path) << locator;

    // A relative locator is resolved against the folder in the second argument. Without that
    // folder the result is empty and an error is logged.
    EXPECT_EQ(decodeLocator(L"media/A%201.mxf", L"/projects/Edit"), L"/projects/Edit/media/A 1.mxf");
    TestSupport::LogCapture log;
    EXPECT_EQ(decodeLocator(L"media/A1.mxf"), L"");
    EXPECT_TRUE(log.contains(Kiv::Log::Level::Error, L"The string media/A1.mxf is not recognized as a file locator."));
}

TEST(MoravelCommonUtils, ProductIdentification)
{
    // The last part of the version text, 1, comes from the release type. The two eight-byte halves
    // of the product ID change places: 8899aabbccddeeff moves ahead of 0011223344556677.
    const UserProductInfo product(L"Maker", L"Recorder", L"studio 3", {1, 2, 3, 4, ProductVersion::RELEASE_RELEASED},
                                  L"00112233-4455-6677-8899-aabbccddeeff");
    std::wstring company, name, version, uid;
    translateUserProductInfo(product, company, name, version, uid);
    EXPECT_EQ(company, L"Maker");
    EXPECT_EQ(name, L"Recorder");
    EXPECT_EQ(version, L"1.2.3.4.1");
    EXPECT_EQ(uid, L"8899aabb-ccdd-eeff-0011-223344556677");

    setVantrelIdentification(true);
    EXPECT_TRUE(moravelInitialized());
    EXPECT_EQ(Moravel::GetClientID()->productName, L"Vantrel (novalidate)");
    setVantrelIdentification(false);
    EXPECT_EQ(Moravel::GetClientID()->productName, L"Vantrel");
    EXPECT_EQ(Moravel::GetClientID()->companyName, L"Zuvo");
    // The client ID outlives this test, so later tests in the same process would otherwise still
    // see the name set above.
    Moravel::ResetClientID();
}

} // namespace

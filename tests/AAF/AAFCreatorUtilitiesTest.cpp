/*
 * Checks two helpers of the AAF creator. One compares an asset's start and physical source
 * timecodes with the source track's edit rate and with the fillers and pre-charges of its tracks;
 * the other cuts the descriptor of one source package out of an AAF's XML. The timecode tests
 * change a sample asset in place and validate it again after a change, so the order of the steps
 * within a test matters.
 */
#include "AAF/AAFCreatorUtilities.h"

#include "tests/Support/ExpectThrow.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>

#include <algorithm>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::AAF::AAFCreatorUtilities;
using MXF::SDK::Types::UMID32;
using MXF::SDK::Utils::TimeCode;

TEST(TimecodeConsistency, BothTimecodesCountAtTheSourcesRateOrInPairsOfFrames)
{
    // A rate fits a base that it equals or doubles once rounded to whole frames: 60000/1001 counts
    // as 60 and takes 30 or 60. Doubling is not enough by itself, as 48 over 24 is refused, and a
    // zero rate is refused like a wrong one.
    const struct {
        MXF::SDK::Templates::Rational32 rate;
        std::uint8_t base;
        bool consistent;
    } cases[] = {{50, 25, true},
                 {50, 30, false},
                 {{60000, 1001}, 30, true},
                 {{60000, 1001}, 60, true},
                 {{24000, 1001}, 24, true},
                 {48, 24, false},
                 {0, 25, false}};
    for (const auto& [rate, base, consistent] : cases) {
        // The plus turns the 8-bit base into an int, so that the trace prints a number and not a
        // character.
        SCOPED_TRACE(+base);
        const AssetInfo_ptr asset = sampleAsset();
        PhysicalSourceTimecodeTrackInfo& track = *asset->m_sourceInfo.m_physicalSourceTimecodeTrack;
        track.m_editRate = rate;
        asset->m_startTimecode = track.m_timecode = TimeCode(base, 100, false);
        if (!consistent) {
            EXPECT_THROW_MESSAGE(validateTimecodeConsistency(*asset), Exceptions::InvalidValue, L"in Asset Start");
            continue;
        }
        EXPECT_NO_THROW(validateTimecodeConsistency(*asset));
        // Base 10 fits none of the accepted rates, and the asset start is still good, so the
        // failure must come from the second timecode.
        track.m_timecode = TimeCode(10, 100, false);
        EXPECT_THROW_MESSAGE(validateTimecodeConsistency(*asset), Exceptions::InvalidValue, L"'10' in Physical Source");
    }
    EXPECT_THROW(validateTimecodeConsistency(AssetInfo()), Exceptions::InvalidState);
}

TEST(TimecodeConsistency, TheEssenceMustNotBeginBeforeItsSource)
{
    const AssetInfo_ptr asset = sampleAsset();
    // One frame of filler less two of pre-charge would begin at 900000 + 1 - 2 = 899999, before
    // the source. The longer filler of the other track does not make up for it.
    asset->m_tracks[1]->m_preFillerLength = {1, 25};
    asset->m_tracks[1]->m_essencePreCharge = {2, 25};
    asset->m_tracks[2]->m_preFillerLength = {3, 25};
    EXPECT_THROW_MESSAGE(validateTimecodeConsistency(*asset), Exceptions::InvalidValue,
                         L"Start of Media '900000', Pre-Fill '1/25', Physical Source Timecode '900000' and track "
                         L"pre-charge '2/25' having Physical Source Timecode running at '25/1' edit rate");

    // Filler equal to the pre-charge lands exactly on the source's start, which is allowed.
    asset->m_tracks[1]->m_preFillerLength = {2, 25};
    EXPECT_NO_THROW(validateTimecodeConsistency(*asset));
    asset->m_tracks.clear();
    EXPECT_NO_THROW(validateTimecodeConsistency(*asset));
}

std::string descriptorIn(const std::string& regXML, const std::wstring& materialNumber)
{
    const DataIO::QVBufferHolder document(regXML.size(), 0);
    std::ranges::copy(regXML, document.ptr());
    // The prefix and the material number make up the 64 digits of the UMID, here without the dots
    // that the XML has.
    const DataIO::QVBufferHolder found =
        extractTrackDescriptorRegXML(document, UMID32(L"060a2b340101010501010d1213000000" + materialNumber));
    return {found.ptr(), found.ptr() + found.size()};
}

TEST(TrackDescriptorRegXML, IsFoundByEitherOrderOfTheMaterialNumber)
{
    const auto package = [](const std::string& materialNumber, const std::string& descriptor) {
        return "<aaf:SourcePackage aaf:uid='urn:smpte:umid:060a2b34.01010105.01010d12.13000000." + materialNumber +
               "'><aaf:EssenceDescription> " + descriptor + "</aaf:EssenceDescription></aaf:SourcePackage>";
    };
    // The tape's package comes first, so taking the first descriptor would fail. The namespace is
    // declared on the root alone, yet the extracted piece must still resolve it.
    const std::string regXML =
        "<aaf:AAF xmlns:aaf='urn:example'><aaf:Preface><aaf:ContentStorageObject><aaf:ContentStorage><aaf:Packages>" +
        package("00000000.00000000.00000000.00000001", "<aaf:TapeDescriptor/>") +
        package("aaaaaaaa.bbbbbbbb.cccccccc.dddddddd",
                "<aaf:CDCIDescriptor><aaf:StoredWidth>720</aaf:StoredWidth></aaf:CDCIDescriptor>") +
        "</aaf:Packages></aaf:ContentStorage></aaf:ContentStorageObject></aaf:Preface></aaf:AAF>";

    const std::string descriptor = descriptorIn(regXML, L"aaaaaaaabbbbbbbbccccccccdddddddd");
    EXPECT_EQ(xpathValue(descriptor, "concat(namespace-uri(/*), '#', local-name(/*))"), "urn:example#CDCIDescriptor");
    EXPECT_EQ(textAt(descriptor, "StoredWidth"), "720");
    // The 16-digit halves may be swapped, but not the groups within a half: that finds nothing and
    // gives an empty result, while broken XML throws.
    EXPECT_EQ(descriptorIn(regXML, L"ccccccccddddddddaaaaaaaabbbbbbbb"), descriptor);
    EXPECT_EQ(descriptorIn(regXML, L"bbbbbbbbaaaaaaaaccccccccdddddddd"), "");
    EXPECT_THROW(descriptorIn("<aaf:AAF", std::wstring(32, L'0')), Exceptions::ParseError);
}

} // namespace

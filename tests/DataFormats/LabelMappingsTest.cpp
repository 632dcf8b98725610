// Mappings exist only for exact matches, so these tests hold the labels, the managers and the codecs against each
// other.

#include "DataFormats/KXDataFormatManager.h"
#include "DataFormats/QPDataFormatManager.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Text.h"
#include "tests/Support/LibraryTest.h"

#include <Vantrel/EncodingFormatInterpreter.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace Vantrel::Processors {
namespace {

using namespace TestSupport;
using namespace MXF::SDK::Metadata::Structural;
using Handler = PictureTrackInfoHandler;
using Interpreter = ChainProcessing::EncodingFormatInterpreter;
using Tracks = std::list<PictureTrackInfo_ptr>;

// Labels without raster and rate, which targetsOf adds. All the tests below loop over this list,
// so a new entry is drawn into each of them, and its position matters where the first label of a
// kind is taken.
constexpr const wchar_t* labelBases[] = {L"ACES",
                                         L"AVC-Intra 50",
                                         L"AVC-Intra 100",
                                         L"XAVC-Intra 50",
                                         L"XAVC-Intra 100",
                                         L"XAVC-Intra 300-CBG",
                                         L"XAVC-Intra 300-VBR",
                                         L"XAVC-Intra 480-CBG",
                                         L"XAVC-Intra 480-VBR",
                                         L"AVC-LongG G6",
                                         L"AVC-LongG G12",
                                         L"AVC-LongG G25",
                                         L"AVC-LongG G50",
                                         L"XAVC-Long 25",
                                         L"XAVC-Long 35",
                                         L"XAVC-Long 50",
                                         L"H.264 800kbps",
                                         L"H.264 1.5/2Mbps",
                                         L"H.264 LB",
                                         L"H.264 SQ",
                                         L"H.264 HQ",
                                         L"H.264 HQX",
                                         L"QvxHD 444",
                                         L"QvxHD HQX",
                                         L"QvxHD HQ",
                                         L"QvxHD SQ",
                                         L"QvxHD LB",
                                         L"QvxHD TR",
                                         L"QvxHR 444",
                                         L"QvxHR HQX",
                                         L"QvxHR HQ",
                                         L"QvxHR SQ",
                                         L"QvxHR LB",
                                         L"IEC-DV",
                                         L"DV-based 25",
                                         L"DV-based 50",
                                         L"DV-based 100",
                                         L"J2K SD",
                                         L"J2K HD",
                                         L"J2K DCI",
                                         L"J2K IMF-YCrCb",
                                         L"J2K IMF-RGB-10bit",
                                         L"J2K IMF-RGB-12bit",
                                         L"JFIF 10:1",
                                         L"JFIF 10:1m",
                                         L"JFIF 14:1",
                                         L"JFIF 15:1s",
                                         L"IMX 30",
                                         L"IMX 40",
                                         L"IMX 50",
                                         L"XDCAM-EX 25",
                                         L"XDCAM-EX 35",
                                         L"XDCAM-HD 18",
                                         L"XDCAM-HD 25",
                                         L"XDCAM-HD 35",
                                         L"XDCAM-HD 50",
                                         L"ProRes 422-Proxy",
                                         L"ProRes 422-LT",
                                         L"ProRes 422",
                                         L"ProRes 422-HQ",
                                         L"ProRes 4444",
                                         L"ProRes 4444-XQ"};

// Keeps the label beside the track computed from it, because the encoder queries of one manager
// want both. Copies of a Target point to the same track, so a change to the track shows in all of
// them.
struct Target {
    std::wstring label;
    PictureTrackInfo_ptr track;
};

Target targetOf(const std::wstring& label)
{
    // Throws for a label that the interpreter does not accept; targetsOf relies on that to sort
    // out impossible combinations.
    return {label, Interpreter::computeTargetPictureTrackInfo(label.c_str())};
}

/// Every named raster and rate that a label takes.
std::vector<Target> targetsOf(const wchar_t* base)
{
    std::vector<Target> targets;
    // Eleven rasters with ten rates make 110 attempts for each base. The order counts, since one
    // test below uses only the first target found.
    for (const wchar_t* raster :
         {L"480i", L"480p", L"576i", L"576p", L"720p", L"1080i", L"1080p", L"2k", L"UHDTV1", L"4k", L"UHDTV2"}) {
        for (const wchar_t* rate : {L"23.98", L"24", L"25", L"29.97", L"30", L"47.95", L"48", L"50", L"59.94", L"60"}) {
            // A refused combination is normal and is skipped. Exceptions of other types pass
            // through, so a real failure is not mistaken for an unsupported raster or rate.
            try {
                targets.push_back(targetOf(Interpreter::constructLabel(base, raster, rate)));
            } catch (const Exceptions::InvalidFormat&) {
            } catch (const Exceptions::InvalidValue&) {
            }
        }
    }
    return targets;
}

bool matches(const PictureTrackInfo& format, const PictureTrackInfo& wanted)
{
    // Only a distance of 0 will do. A format that is merely close would have no mapping.
    return Handler::computeUncompressedDistance(format, wanted) == 0;
}

/// The first format that the filter and the colour-model converter lead to, and that is among the wanted ones.
PictureTrackInfo_ptr findWay(const Tracks& offered, const Tracks& wanted)
{
    const KXDataFormatManager& manager = KXDataFormatManager::instance();
    // Checksums of the formats already queued. Filter and converter can lead back to earlier
    // formats, and without this set the search could go round for ever.
    std::set<std::uint64_t> seen;
    // A breadth-first search: new formats join at the back, so those reached in fewer steps are
    // tried first. The front is removed only after the body has run, and the body works on its own
    // copy of the pointer.
    for (std::deque open(offered.begin(), offered.end()); !open.empty(); open.pop_front()) {
        const PictureTrackInfo_ptr format = open.front();
        // The test comes before any step, so an offered format that is already wanted is returned
        // without conversion.
        if (std::ranges::any_of(wanted, [&](const auto& goal) { return matches(*format, *goal); }))
            return format;
        Tracks next = manager.queryFilterTargetCapabilities(*format);
        // Splicing moves the converter's results behind those of the filter, so both kinds of step
        // go through the same loop, filter first.
        next.splice(next.end(), manager.queryColorModelConversionTargetCapabilities(*format));
        for (const PictureTrackInfo_ptr& step : next) {
            if (seen.insert(Handler::computeCRC(*step)).second)
                open.push_back(step);
        }
    }
    return nullptr;
}

/// What an encoder's track must have in common with the one that its label promises.
std::wstring summaryOf(const PictureTrackInfo& track)
{
    // Being text, the summary serves both for the comparison and for the failure message.
    // Properties not listed here may differ unnoticed. The unary plus makes a layout or topness of
    // a character-sized type print as a number.
    return KIV_TEXT(track.m_pictureEssenceEncoding
                    << L", " << track.m_storedWidth << L'x' << track.m_storedHeight << L", " << track.m_displayWidth
                    << L'x' << track.m_displayHeight << L'+' << track.m_displayYOffset << L", layout "
                    << +track.m_frameLayout << L", topness " << +track.m_sampledTopness << L", "
                    << Handler::componentDepth(track) << L' ' << Handler::horizontalSubsampling(track) << L':'
                    << Handler::verticalSubsampling(track));
}

bool holdsTwoFields(const PictureTrackInfo& track)
{
    // Field order is compared only for these two layouts; for others faultOf lets the topness of
    // the source differ.
    return track.m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS || track.m_frameLayout == FRAME_LAYOUT_MIXED_FIELDS;
}

/// Empty when every offer for the target has its mapping, and decoding leads straight back to encoding.
template <class Manager, class... Label>
std::wstring faultOf(const PictureTrackInfo& target, const Label&... label)
{
    // The label is a parameter pack because one manager's encoder calls take a label and the
    // other's do not. With an empty pack the same code calls them without it.
    const Manager& manager = Manager::instance();
    const Tracks decoded = manager.queryDecodeTargetCapabilities(target);
    const Tracks accepted = manager.queryEncodeSourceCapabilities(target, label...);
    // A missing decoder is reported first, even if the encoder is missing as well. The tests
    // compare the exact text, so "no encoder" also tells them that a decoder was found.
    if (decoded.empty() || accepted.empty())
        return decoded.empty() ? L"no decoder" : L"no encoder";

    // What a manager offers and what it can create are separate queries, so each offered format is
    // tried. The first one without a mapping ends the check.
    for (const PictureTrackInfo_ptr& format : decoded) {
        if (!manager.createDecodeMapping(target, *format))
            return L"no mapping to " + Handler::formatDescription(*format);
    }
    for (const PictureTrackInfo_ptr& format : accepted) {
        const auto mapping = manager.createEncodeMapping(*format, target, label...);
        if (!mapping)
            return L"no mapping from " + Handler::formatDescription(*format);
        // The mapping states the track it will produce, which must agree with the target in every
        // property of the summary.
        if (const std::wstring made = summaryOf(*mapping->filledTargetTrackInfo()); made != summaryOf(target))
            return L"makes " + made + L" instead of " + summaryOf(target);
        // For a picture of two fields, an accepted source with the opposite topness would mean
        // that the fields are coded in the wrong order.
        if (holdsTwoFields(target) && format->m_sampledTopness != target.m_sampledTopness)
            return L"codes the other field order";
    }
    // One route is enough: from any decoded format, through filter and converter steps or none, to
    // any format that the encoder accepts.
    return findWay(decoded, accepted) ? L"" : L"the decoder does not lead to the encoder";
}

// GoogleTest creates the fixture for each test, so the feature member lives exactly as long as
// that test, including the computation of its targets.
class LabelMappings : public LibraryTest {
    const ScopedFeature m_proxies{Utilities::Features::KX_AVC_HIGHRES_PROXY};
};

TEST_F(LabelMappings, KestrixEncodesAndDecodesEveryLabel)
{
    for (const wchar_t* base : labelBases) {
        const std::vector<Target> targets = targetsOf(base);
        // targetsOf swallows refusals, so a misspelt base would produce no targets and pass the
        // loop below without testing anything.
        EXPECT_FALSE(targets.empty()) << std::wstring(base);
        for (const auto& [label, track] : targets) {
            // No encoder is to be had for this one compression ID.
            const bool is1260 =
                track->m_pictureEssenceEncoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_VC3_1260;
            // Catching inside the loop ties the exception to its label and lets the remaining
            // labels still be tested.
            try {
                // The exact result is compared, so the test also fails if an encoder turns up for
                // the excepted compression ID.
                EXPECT_EQ(faultOf<KXDataFormatManager>(*track, label), is1260 ? L"no encoder" : L"") << label;
            } catch (const Exceptions::BaseException& failure) {
                ADD_FAILURE() << label << ": " << std::wstring(failure.message());
            }
        }
    }
}

TEST_F(LabelMappings, PellionEncodesAndDecodesItsFamiliesAndKnowsNoOther)
{
    for (const wchar_t* base : labelBases) {
        for (const auto& [label, track] : targetsOf(base)) {
            // The families that this manager is expected to handle. For labels outside them the
            // test demands "no decoder", so support that appears unexpectedly is noticed too.
            const bool isOwn = Handler::isDV(*track) || Handler::isJFIF(*track) || Handler::isMPEG2(*track) ||
                               Handler::isAVCIntra(*track) || Handler::isXAVCIntra(*track);
            // The text "1080p/5" covers the rates 50 and 59.94 together. Since starts_with looks
            // at the very beginning, labels that start with XAVC-Intra are not caught by the
            // AVC-Intra condition.
            const bool hasNoIdentifier = label.starts_with(L"JFIF 14:1") || Handler::isXAVCIntra4k(*track) ||
                                         (label.starts_with(L"AVC-Intra") && label.find(L"1080p/5") != label.npos);
            EXPECT_EQ(faultOf<QPDataFormatManager>(*track), isOwn && !hasNoIdentifier ? L"" : L"no decoder") << label;
        }
    }
}

TEST_F(LabelMappings, QvxUncompressedTakesTheSamplesOfOtherLabelsButXYZAnd411)
{
    for (const wchar_t* base : labelBases) {
        // Copies the first target, because the vector it comes from is gone after this statement.
        // Calling front() requires that the base has a target, which the first label test checks.
        const auto [label, source] = targetsOf(base).front();
        if (Handler::colorModel(*source) == COLORMODEL_XYZ || Handler::horizontalSubsampling(*source) == 4)
            continue;
        // The target is derived from the other label's track rather than from a label of its own,
        // so the raster and samples of that track decide what is tested.
        const auto target = Interpreter::computeTargetPictureTrackInfo(*source, L"QvxUncompressed");
        EXPECT_EQ(faultOf<KXDataFormatManager>(*target, L"QvxUncompressed"), L"") << label;
    }
}

TEST_F(LabelMappings, EveryDecoderLeadsToEveryEncoderOfItsRaster)
{
    const KXDataFormatManager& manager = KXDataFormatManager::instance();
    // Collected once, as the loop below goes through the same targets for each extension.
    std::vector<Target> allTargets;
    for (const wchar_t* base : labelBases)
        std::ranges::copy(targetsOf(base), std::back_inserter(allTargets));

    // Each text is the full ending of a label, raster and rate included, so " - 2k/24" does not
    // let 2k/23.98 through.
    for (const wchar_t* extension : {L" - 1080i/25", L" - 1080p/25", L" - 720p/50", L" - 576i/25", L" - 2k/24"}) {
        // One label for each kind of samples on each raster.
        std::map<std::wstring, std::map<std::wstring, Target>> byRaster;
        for (const Target& target : allTargets) {
            if (!target.label.ends_with(extension))
                continue;
            // Nothing is assumed about the colours of a 2K picture, and unknown ones are not converted.
            Handler::setColorRec(*target.track, ColorRec::Rec709);
            // Labels without an encoder drop out here, so front() below has an element and the
            // pairs contain only targets that can be encoded.
            if (const Tracks accepted = manager.queryEncodeSourceCapabilities(*target.track, target.label);
                !accepted.empty()) {
                // The first accepted format stands for the label. Its stored size and frame layout
                // select the group; its pixel format and topness form the key within the group. As
                // emplace keeps an existing entry, the earliest label with the same samples
                // represents the later ones.
                const PictureTrackInfo& format = *accepted.front();
                byRaster[KIV_TEXT(format.m_storedWidth << L' ' << format.m_storedHeight << L' '
                                                       << +format.m_frameLayout)]
                    .emplace(KIV_TEXT(format.m_pixelFormat->to_string() << +format.m_sampledTopness), target);
            }
        }
        for (const auto& [raster, targets] : byRaster) {
            // Every ordered pair is tried, a label with itself included: four kinds of samples on
            // a raster make sixteen routes.
            for (const auto& [from, source] : targets) {
                for (const auto& [to, target] : targets) {
                    const auto format = findWay(manager.queryDecodeTargetCapabilities(*source.track),
                                                manager.queryEncodeSourceCapabilities(*target.track, target.label));
                    // A null format means that no route was found, and it must be tested before it
                    // is dereferenced. A route alone is not enough: the format where it ends must
                    // also have an encode mapping.
                    EXPECT_TRUE(format && manager.createEncodeMapping(*format, *target.track, target.label))
                        << source.label << " to " << target.label;
                }
            }
        }
    }
}

} // namespace
} // namespace Vantrel::Processors

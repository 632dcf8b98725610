/*
 * Finds a target picture for a requested raster and a label's family and class. The family name
 * selects a compute function, which is tried on the requested raster and then, unless the exact
 * raster is demanded, on neighbouring standard rasters in order of preference. The first one
 * accepted is fixed and returned; refusals on the way are only logged. For extended labels a
 * separate check compares the finished target with the standard and rate that the label asked for.
 */
#include "Labels/TargetPicture.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Labels/Families/Families.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

#include <algorithm>

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

namespace {

using enum SignalStandard;

/// The thin 25 Mbit/s format is the same in both XDCAM families.
bool computeXDCAM_EXOrHD(const EncodingLabelTokens& tokens, const RasterTemplate& raster, PictureTrackInfo& target)
{
    return (tokens.labelClass == L"25" ? computeXDCAM_HD : computeXDCAM_EX)(tokens, raster, target);
}

struct Family {
    std::wstring_view name;
    FamilyComputation* compute;
};

constexpr Family families[] = {
    {L"ACES", computeACES},
    {L"AVC-Intra", computeAVCIntra},
    {L"XAVC-Intra", computeXAVCIntra},
    {L"AVC-LongG", computeAVCLongG},
    {L"XAVC-Long", computeXAVCLong},
    {L"QvxHD", computeQvxHD},
    {L"QvxHR", computeQvxHR},
    {L"QvxUncompressed", computeQvxUncompressed},
    {L"IEC-DV", computeIEC_DV},
    {L"DV-based", computeDV_Based},
    {L"IMX", computeIMX},
    {L"XDCAM-EX", computeXDCAM_EXOrHD},
    {L"XDCAM-HD", computeXDCAM_HD},
    {L"H.264", computeH264},
    {L"J2K", computeJ2K},
    {L"JFIF", computeJFIF},
    {L"ProRes", computeProRes},
};

bool computeTargetPictureTrackInfoCore(const RasterTemplate& raster, const EncodingLabelTokens& tokens,
                                       PictureTrackInfo& target)
{
    const auto family = std::ranges::find(families, tokens.labelFamily, &Family::name);
    // An unknown family throws at the first raster, as no other raster could help.
    if (family == std::end(families)) {
        KIV_THROW(InvalidValue, L"Unsupported encoding family name \"" << tokens.labelFamily
                                                                       << L"\" from JobDefinition encoding label.");
    }
    // Set before the family computes, from the raster being tried and not from the original
    // request, so an interlaced neighbour at half the rate gives a target at half the rate.
    target.m_editRate = target.m_sampleRate = raster.m_editRate;
    return family->compute(tokens, raster, target);
}

/// A progressive standard, with the least size that a picture of no standard needs to be brought to it.
struct ProgressiveStep {
    SignalStandard standard;
    std::uint32_t minWidth;
    std::uint32_t minHeight;
};

// The order matters twice: it is the order of preference, and for a named standard the entries
// after it count as the smaller ones. A least width of 0 means any width. A free size of 1998x1080
// misses 2K, which needs 2048, and gets 1080p and then 720p.
constexpr ProgressiveStep largestFirst[] = {
    {kSS_UHDTV2, 0, 4320}, {kSS_4K, 4096, 2160}, {kSS_UHDTV1, 0, 2160},
    {kSS_2K, 2048, 1080},  {kSS_1080_P, 0, 720}, {kSS_720_P, 0, 720},
};

constexpr std::uint32_t minHDFrameHeight = 720;
// Lines of one field, as a raster of fields stores them; the limit above is for whole frames.
constexpr std::uint32_t minHDFieldHeight = 540;

// Takes a rate it does not need so that it has the same signature as interlacedSD() and can be
// passed to addInterlaced().
SignalStandard interlacedHD(const Rational32& /*editRate*/)
{
    return kSS_1080_I;
}

SignalStandard interlacedSD(const Rational32& editRate)
{
    // Any rate but 29.97 gives the 625-line standard, even one that it does not have, such as 12
    // from a halved 24. It is left to the family to refuse such a raster.
    return editRate == Core::RATE_2997 ? kSS_525_60_I : kSS_625_50_I;
}

/// The rasters to try for a request, best first.
class Candidates {
public:
    explicit Candidates(const RasterTemplate& requested) : m_requested(requested), m_rasters{requested} {}

    const std::vector<RasterTemplate>& rasters() const { return m_rasters; }

    void addNeighbours()
    {
        const SignalStandard standard = m_requested.m_signalStandard;
        // SD has nothing smaller, and a standard of no known raster has no neighbours.
        if (isSDSignal(standard) || standard > kSS_4K)
            return;
        // Throws InvalidState when the request has neither a standard nor a frame layout.
        // Neighbours are gathered before anything is tried, so this happens even if the family
        // would have taken the raster as it is.
        if (m_requested.interlaced())
            addNeighboursOfFields();
        else if (standard == kSS_Invalid)
            addNeighboursOfFreeSize();
        else
            addNeighboursOfProgressiveStandard();
    }

private:
    void addNeighboursOfFields()
    {
        // Only a free size can gain 1080i here, as 1080i itself is already the first raster.
        // Fields of 1440x540 at 25 get 1080i and 576i; fields of 720x288 get 576i alone.
        if (m_requested.m_signalStandard == kSS_Invalid && m_requested.m_height >= minHDFieldHeight)
            add(kSS_1080_I, m_requested.m_editRate);
        add(interlacedSD(m_requested.m_editRate), m_requested.m_editRate);
    }

    void addNeighboursOfFreeSize()
    {
        for (const ProgressiveStep& step : largestFirst) {
            if (m_requested.m_width >= step.minWidth && m_requested.m_height >= step.minHeight)
                add(step.standard, m_requested.m_editRate);
        }
        if (m_requested.m_height >= minHDFrameHeight)
            addInterlaced(interlacedHD);
        addInterlaced(interlacedSD);
    }

    void addNeighboursOfProgressiveStandard()
    {
        // Only 720p is scaled up rather than given up for an interlaced raster.
        if (m_requested.m_signalStandard == kSS_720_P)
            add(kSS_1080_P, m_requested.m_editRate);

        bool smaller = false;
        for (const ProgressiveStep& step : largestFirst) {
            // Tested before the flag is updated, so that the requested standard is not added a
            // second time. For 4K the loop adds UHDTV1, 2K, 1080p and 720p; for 720p it adds
            // nothing.
            if (smaller)
                add(step.standard, m_requested.m_editRate);
            smaller |= step.standard == m_requested.m_signalStandard;
        }
        addInterlaced(interlacedHD);
        addInterlaced(interlacedSD);
    }

    /// Each frame becomes one field or, failing that, both fields of a frame.
    void addInterlaced(SignalStandard (*standardAt)(const Rational32&))
    {
        // Two fields make one frame, so 50 frames a second become 50 fields, which is 25
        // interlaced frames.
        const Rational32 halfRate = m_requested.m_editRate / 2;
        add(standardAt(halfRate), halfRate);
        if (Utilities::isFeatureActive(Utilities::Features::ALLOW_SAMEEDITRATE_INTERLACING))
            add(standardAt(m_requested.m_editRate), m_requested.m_editRate);
    }

    void add(SignalStandard standard, const Rational32& editRate)
    {
        // Size and frame layout stay unset, so the standard decides both size and scan. The
        // samples of the source are not carried over either, so sourceDepth() is 0 for a
        // neighbour.
        RasterTemplate& raster = m_rasters.emplace_back();
        raster.m_signalStandard = standard;
        raster.m_editRate = editRate;
        raster.m_aspectRatio = m_requested.m_aspectRatio;
    }

    const RasterTemplate& m_requested;
    std::vector<RasterTemplate> m_rasters;
};

std::wstring refusal(const EncodingLabelTokens& tokens, const RasterTemplate& raster)
{
    return KIV_TEXT(L"Transcode to " << tokens << L" from " << raster << L" raster is not supported. ");
}

/// The extension of a proxy label names the raster that the proxy stands for, not its own.
SignalStandard expectedTargetSignalStandard(const EncodingLabelTokens& tokens, const RasterTemplate& raster)
{
    const SignalStandard standard = raster.m_signalStandard;
    if (tokens.labelFamily != L"H.264")
        return standard;
    // These classes have no expected standard, whatever the label's raster is, so their target
    // must have none either.
    if (tokens.labelClass == L"LB" || tokens.labelClass == L"SQ")
        return kSS_Invalid;
    if (tokens.labelClass == L"HQ" || tokens.labelClass == L"HQX") {
        if (isSDSignal(standard))
            return kSS_Invalid;
        // Everything else that is not SD is expected as 1080p, including UHDTV1 and an explicit
        // size without a standard.
        return standard == kSS_720_P ? kSS_720_P : kSS_1080_P;
    }
    return standard;
}

} // namespace

PictureTrackInfo_ptr computePictureTrackInfoFromTokens(const RasterTemplate& requested,
                                                       const EncodingLabelTokens& tokens, bool exactRasterOnly)
{
    Candidates candidates(requested);
    if (!exactRasterOnly)
        candidates.addNeighbours();

    for (const RasterTemplate& raster : candidates.rasters()) {
        // Each raster gets a new target, because a family may have filled in part of it before
        // refusing.
        auto target = std::make_shared<PictureTrackInfo>();
        if (computeTargetPictureTrackInfoCore(raster, tokens, *target)) {
            PictureTrackInfoHandler::fix(*target, /*checkOnly=*/false);
            return target;
        }
        VANTREL_LOG_INFO(refusal(tokens, raster));
    }
    // Names the requested raster, not the last neighbour tried; the log has a line for each
    // refusal.
    KIV_THROW(InvalidFormat, refusal(tokens, requested));
}

void validateExtendedLabelIsSupported(const PictureTrackInfo& target, const RasterTemplate& raster,
                                      const EncodingLabelTokens& tokens)
{
    const SignalStandard expected = expectedTargetSignalStandard(tokens, raster);
    // Two invalid standards count as equal, so an explicit size passes if the target has no named
    // standard.
    if (PictureTrackInfoHandler::signalStandard(target) != expected) {
        // A label whose raster stands for no standard of the target, such as an explicit size that has a name or SD
        // for H.264 HQX, is refused by its raster, which the user wrote, rather than by "Invalid".
        if (expected == kSS_Invalid)
            KIV_THROW(InvalidFormat, refusal(tokens, raster));
        const bool bothGiven = !tokens.labelFamily.empty() && !tokens.labelClass.empty();
        KIV_THROW(InvalidFormat, L"Cannot encode " << tokens.labelFamily << (bothGiven ? L" " : L"")
                                                   << tokens.labelClass << L" at the requested signal standard "
                                                   << expected << L".");
    }
    // A separate check, because a matching standard says nothing about the rate: 1080p exists at
    // many.
    if (target.m_editRate != raster.m_editRate)
        KIV_THROW(InvalidFormat,
                  L"Computed signal standard doesn't match the one specified in encoding label extension.");
}

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper

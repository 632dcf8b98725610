/*
 * Computes a picture format in three ways, one per constructor: by merging the clips' formats, by
 * reducing one format to its uncompressed form, or by fitting the clips to an encoding label. The
 * label route first completes a target from the label, the presets and the clips, and may create a
 * rule for missing clip metadata. It then measures how much of the track already matches that
 * target. A full match keeps the target; otherwise the encoders' uncompressed inputs are collected
 * as candidates, which either supply the mezzanine or show that the remaining clips can reach the
 * encoder.
 */
#include "EditList/Mezzanine/EditTrackPictureMezzanine.h"

#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "ChainProcessing/Strategies/QueryPictureProcessingSetup.h"
#include "Core/Rates.h"
#include "EditList/EditClip.h"
#include "EditList/EditTrack.h"
#include "EditList/Mezzanine/PictureColorLevels.h"
#include "EditList/Mezzanine/PictureMetadataOverrideRule.h"
#include "Handlers/PictureFormatMerge.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "PresetsAndOverrides/Utilities.h"

#include <Vantrel/EncodingFormatInterpreter.h>

#include <algorithm>
#include <list>
#include <map>
#include <vector>

namespace Vantrel::EditList {

namespace {

using ChainProcessing::EncodingFormatInterpreter;
using ChainProcessing::PictureProcessingStrategy;
using Handler = PictureTrackInfoHandler;
using Rational64 = MXF::SDK::Templates::Rational<long long>;

/// Uncompressed formats that an encoder of the target takes, nearest first; equal distances in the order found.
using Candidates = std::list<std::pair<PictureTrackInfo_ptr, std::uint32_t>>;

std::wstring describe(const PictureTrackInfo& format)
{
    return Handler::formatDescription(format, L", ");
}

/// The clip's source track as a picture; throws for any other kind.
PictureTrackInfo_const_ptr sourcePicture(const EditClip& clip, std::size_t clipIndex)
{
    PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(clip.sourceEssenceTrack());
    if (!picture)
        KIV_THROW(InvalidFormat, L"Failed to query source PictureTrackInfo from clip " << clipIndex << L".");
    return picture;
}

// Inserts before the first entry that is farther away, which keeps the list sorted after each
// call: with distances 0, 4 and 9 in the list, another 4 goes between the old 4 and the 9.
void insertCandidate(Candidates& candidates, PictureTrackInfo_ptr format, std::uint32_t distance)
{
    const auto behind = std::ranges::find_if(candidates, [&](const auto& entry) { return entry.second > distance; });
    candidates.insert(behind, {std::move(format), distance});
}

/// The search options for converting a clip into an encoder's input: the label's, without forcing a transcode.
ChainProcessing::PictureProcessingSetup conversionSetup(const std::wstring& targetLabel)
{
    ChainProcessing::PictureProcessingSetup setup = ChainProcessing::queryPictureProcessingSetup(targetLabel);
    setup.m_forceTranscode = false;
    return setup;
}

bool converts(const PictureTrackInfo& from, const PictureTrackInfo& to, const std::wstring& targetLabel)
{
    return PictureProcessingStrategy(from, to, conversionSetup(targetLabel)).isValid();
}

/// The colour recommendations met on a track, with the material that each one covers.
struct ColorTally {
    std::map<ColorRec, Rational64> m_lengths;
    // The first clip met with the recommendation, since try_emplace leaves an existing entry
    // alone. It is read when the winner is Unknown and the colour values have to come from an
    // actual clip.
    std::map<ColorRec, PictureTrackInfo_const_ptr> m_examples;

    void add(ColorRec rec, const Rational64& length, const PictureTrackInfo_const_ptr& clip)
    {
        m_lengths[rec] += length;
        m_examples.try_emplace(rec, clip);
    }

    /// The recommendation of the most material; on equal lengths the lower one.
    ColorRec winner() const
    {
        // Needs at least one entry, because the iterator is dereferenced even if the loop does not
        // run; the caller tests for an empty map first.
        auto best = m_lengths.begin();
        for (auto entry = m_lengths.begin(); entry != m_lengths.end(); ++entry) {
            if (entry->second > best->second)
                best = entry;
        }
        return best->first;
    }
};

} // namespace

class EditTrackPictureMezzanine::Impl {
public:
    explicit Impl(const EditTrack& track);
    explicit Impl(const PictureTrackInfo& format);
    Impl(const EditTrack& track, const wchar_t* targetLabel,
         const PresetsAndOverrides::TrackParameters* trackParameters);

    PictureTrackInfo_ptr m_format;
    // Created by computeTargetTrackInfo() when a clip lacks metadata that can be filled in, and
    // null otherwise, as it is after the two constructors without a label.
    std::shared_ptr<PictureMetadataOverrideRule> m_sourceOverrideRule;

private:
    PictureTrackInfo_ptr computeTargetTrackInfo(const EditTrack& track, const wchar_t* targetLabel,
                                                const PresetsAndOverrides::TrackParameters* trackParameters);
    PictureTrackInfo_const_ptr queryClipTrackInfo(const EditClip& clip, std::size_t clipIndex) const;
    Candidates encoderCandidates(const PictureTrackInfo& target, const std::wstring& targetLabel) const;
    PictureTrackInfo_ptr computeUncompressedMezzanine(const EditTrack& track, const PictureTrackInfo& target,
                                                      const Candidates& candidates,
                                                      const std::wstring& targetLabel) const;
    void requireConversionsForEncoder(const EditTrack& track, const PictureTrackInfo& target,
                                      const Candidates& candidates, const std::wstring& targetLabel) const;
};

EditTrackPictureMezzanine::Impl::Impl(const EditTrack& track)
{
    // Holds the shared pointers for as long as the raw pointers in formats are in use; without it,
    // a track object that nobody else owns would be gone before the merge reads it.
    std::vector<PictureTrackInfo_const_ptr> held;
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        if (!track.clip(i)->isFiller())
            held.push_back(sourcePicture(*track.clip(i), i));
    }
    std::vector<const PictureTrackInfo*> formats;
    formats.reserve(held.size());
    for (const PictureTrackInfo_const_ptr& format : held)
        formats.push_back(format.get());
    m_format = mergePictureFormats(formats, track.editRate());
}

EditTrackPictureMezzanine::Impl::Impl(const PictureTrackInfo& format) : m_format(uncompressedPictureFormat(format)) {}

EditTrackPictureMezzanine::Impl::Impl(const EditTrack& track, const wchar_t* targetLabel,
                                      const PresetsAndOverrides::TrackParameters* trackParameters)
{
    if (track.clipsCount() == 0)
        KIV_THROW(InvalidFormat, L"EditTrack doesn't have any clips.");
    // Has to come first: besides returning the target it may create m_sourceOverrideRule, and it
    // rejects a null label before the label is turned into a std::wstring further down.
    const PictureTrackInfo_ptr target = computeTargetTrackInfo(track, targetLabel, trackParameters);
    // The rule fills clips from the compressed target, also when the mezzanine ends up uncompressed.
    if (m_sourceOverrideRule)
        m_sourceOverrideRule->setReferenceFormat(target);

    // Both sums leave fillers out, so a gap in the track does not lower the pass-through share. As
    // fractions they can be compared for equality without rounding.
    Rational64 trackLength{0, 1};
    Rational64 passThroughLength{0, 1};
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        const EditClip& clip = *track.clip(i);
        if (clip.isFiller())
            continue;
        trackLength += clip.length();
        const PictureTrackInfo_const_ptr clipInfo = queryClipTrackInfo(clip, i);
        // The clip is measured with the rule's overrides applied, so missing metadata that the
        // rule supplies is taken into account. A long GOP clip counts as material to convert even
        // at distance zero. requireConversionsForEncoder() repeats this test and has to stay in
        // step with it.
        if (!Handler::isLongGOP(*clipInfo) && PictureProcessingStrategy::formatsDistance(*clipInfo, *target) == 0)
            passThroughLength += clip.length();
    }
    // Protects the division by trackLength below. A track of nothing but fillers ends here if the
    // label is extended; with any other label computeTargetTrackInfo() has already refused it.
    KIV_ENFORCE(trackLength > 0, InvalidElementLength, L"EditTrack has zero length.");

    if (passThroughLength == trackLength) {
        VANTREL_LOG_INFO(L"Computed picture track compressed mezzanine format '"
                         << describe(*target) << L"' to pass through all the source material.");
        m_format = target;
        return;
    }

    const Candidates candidates = encoderCandidates(*target, targetLabel);
    if (candidates.empty()) {
        KIV_THROW(InvalidFormat, L"Failed to query any encoder source uncompressed capabilities for target format: '"
                                     << describe(*target) << L"', using target label '" << targetLabel << L"'.");
    }
    // The comparison is strict: with 100 units of source material, 9 that pass through give 9/100
    // and lead to an uncompressed mezzanine, while 10 give 1/10 and keep the compressed target.
    if (passThroughLength / trackLength < PASSTHROUGH_ALLOWANCE_FACTOR) {
        m_format = computeUncompressedMezzanine(track, *target, candidates, targetLabel);
        return;
    }
    requireConversionsForEncoder(track, *target, candidates, targetLabel);
    VANTREL_LOG_INFO(L"Computed picture track compressed mezzanine format '"
                     << describe(*target) << L"' to pass through part of the source material.");
    m_format = target;
}

// Starts from the label's format, lets the presets change it, and then folds in the clips one
// after another. Preset values are therefore in place when the clips are compared with the target.
// Besides the returned format it leaves m_sourceOverrideRule behind, still without a reference
// format.
PictureTrackInfo_ptr
EditTrackPictureMezzanine::Impl::computeTargetTrackInfo(const EditTrack& track, const wchar_t* targetLabel,
                                                        const PresetsAndOverrides::TrackParameters* trackParameters)
{
    KIV_ENFORCE(targetLabel != nullptr && *targetLabel != 0, InvalidValue,
                L"Vantrel requires non-empty Video Template set to compute picture track mezzanine format.");

    PictureTrackInfo_ptr target;
    if (EncodingFormatInterpreter::labelContainsExtension(targetLabel)) {
        target = EncodingFormatInterpreter::computeTargetPictureTrackInfo(targetLabel);
    } else {
        // Without raster and rate in the label they come from the one source clip.
        std::optional<std::size_t> sourceClip;
        for (std::size_t i = 0; i < track.clipsCount(); ++i) {
            if (track.clip(i)->isFiller())
                continue;
            if (sourceClip) {
                KIV_THROW(InvalidFormat, L"Vantrel failed to deduce EditList picture mezzanine format based on a "
                                         L"non-extended label '"
                                             << targetLabel
                                             << L"' as there were multiple source clips found in an edit picture "
                                                L"track.");
            }
            sourceClip = i;
        }
        if (!sourceClip)
            KIV_THROW(InvalidStructure, L"EditTrack doesn't have any source clips.");
        target = EncodingFormatInterpreter::computeTargetPictureTrackInfo(
            *sourcePicture(*track.clip(*sourceClip), *sourceClip), targetLabel);
    }
    if (trackParameters)
        PresetsAndOverrides::Utilities::applyTrackParameters(target, 0, *trackParameters, /*log*/ true);

    Rational64 totalLength{0, 1};
    Rational64 transparentLength{0, 1};
    bool aspectRatioMissing = false;
    bool colorMissing = false;
    bool transferAdopted = false;
    bool firstSourceClip = true;
    std::optional<std::size_t> sitingClip;
    ColorTally colors;
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        const EditClip& clip = *track.clip(i);
        if (clip.isFiller())
            continue;
        const PictureTrackInfo_const_ptr clipInfo = sourcePicture(clip, i);
        totalLength += clip.length();

        const Rational32 clipRatio = Handler::displayAspectRatio(*clipInfo);
        // A ratio that the label or the presets gave is not replaced, and the clips must agree
        // with it. Without one, the first clip that has a ratio sets it: undefined, 16/9, 16/9 is
        // accepted as 16/9, while a following 4/3 throws.
        if (Handler::displayAspectRatio(*target) == Core::RATIO_UNDEFINED)
            target->m_displayAspectRatio = clipRatio;
        if (clipRatio == Core::RATIO_UNDEFINED) {
            aspectRatioMissing = true;
        } else if (clipRatio != Handler::displayAspectRatio(*target)) {
            KIV_THROW(NotImplemented,
                      L"Vantrel doesn't support mixing on the same EditTrack clips having different display aspect "
                      L"ratio. Clip["
                          << i << L"] has aspect ratio '" << clipRatio << L"' used, while all previous clips used '"
                          << Handler::displayAspectRatio(*target) << L"'.");
        }

        const ColorRec rec = Handler::colorRec(*clipInfo);
        if (rec == ColorRec::NotSet)
            colorMissing = true;
        else
            colors.add(rec, clip.length(), clipInfo);

        // The first characteristic found is adopted once, and from then on a clip that differs, or
        // that has none, clears it. The flag keeps a cleared value from being adopted again: for
        // clips A, B, A the second one clears it and the third leaves it empty.
        if (!transferAdopted && !target->m_transferCharacteristic) {
            if (clipInfo->m_transferCharacteristic) {
                target->m_transferCharacteristic = clipInfo->m_transferCharacteristic;
                transferAdopted = true;
            }
        } else if (target->m_transferCharacteristic != clipInfo->m_transferCharacteristic) {
            target->m_transferCharacteristic.reset();
        }

        const ColorModel model = Handler::colorModel(*target);
        if (model == Handler::colorModel(*clipInfo)) {
            if (model == COLORMODEL_RGB)
                PictureColorLevels::adjustTargetRGBAData(i, clipInfo, target);
            else if (model == COLORMODEL_YUV)
                PictureColorLevels::adjustTargetCDCIData(i, clipInfo, target, sitingClip);
        }

        // The first clip with a source sets the alpha, wherever fillers put it in the track.
        if (firstSourceClip) {
            // The target's alpha gets the depth of its own colour components, not that of the
            // clip's alpha. From the second source clip on, the target is the standard that the
            // clips' alpha is held to.
            if (Handler::hasAlpha(*clipInfo))
                target->m_alphaSampleDepth = Handler::componentDepth(*target);
            firstSourceClip = false;
        } else if (Handler::hasAlpha(*clipInfo) != Handler::hasAlpha(*target)) {
            KIV_THROW(InvalidStructure, L"Vantrel doesn't support mixing clips signaling active alpha with those "
                                        L"without one. Difference found at clip ["
                                            << i << L"].");
        }
        if (Handler::hasAlpha(*clipInfo)) {
            if (clipInfo->m_alphaTransparency.value_or(0) != 0)
                transparentLength += clip.length();
            // A single premultiplied clip is enough to mark the target, whereas transparency is
            // decided by length after the loop.
            if (clipInfo->m_alphaPremultiplied.value_or(false))
                target->m_alphaPremultiplied = true;
        }
    }

    const Rational32 targetRatio = target->m_displayAspectRatio;
    const bool targetHasRatio = targetRatio != Core::RATIO_UNDEFINED && targetRatio.numerator() > 0;
    // There must be something to fill in: a clip lacks its ratio and the target has a positive
    // one, or a clip lacks colour information and another clip has it. Colour that is missing from
    // the whole track does not call for a rule.
    if ((aspectRatioMissing && targetHasRatio) || (colorMissing && !colors.m_lengths.empty()))
        m_sourceOverrideRule = std::make_shared<PictureMetadataOverrideRule>();

    if (!colors.m_lengths.empty()) {
        const ColorRec winner = colors.winner();
        // Unknown does not identify a set of values, so the three colour fields are copied from
        // the first clip tallied under it. In both cases the winner replaces the colour that the
        // label or the presets gave.
        if (winner == ColorRec::Unknown) {
            const PictureTrackInfo& example = *colors.m_examples.at(winner);
            target->m_signalStandard = example.m_signalStandard;
            target->m_colorPrimaries = example.m_colorPrimaries;
            target->m_codingEquations = example.m_codingEquations;
        } else {
            Handler::setColorRec(*target, winner);
        }
    }
    // More than half of the source material must be transparent: of 100 units, 50 leave the
    // target's value alone and 51 set it to 1. The division is one of fractions, so an odd total
    // is not rounded down.
    if (totalLength / Rational64(2) < transparentLength)
        target->m_alphaTransparency = 1;
    Handler::updateVideoLineMap(*target);
    return target;
}

// The constructor gives the rule its reference format before the first call.
// computeTargetTrackInfo(), which runs earlier, reads the clips' own data through sourcePicture()
// instead.
PictureTrackInfo_const_ptr EditTrackPictureMezzanine::Impl::queryClipTrackInfo(const EditClip& clip,
                                                                               std::size_t clipIndex) const
{
    const PictureTrackInfo_const_ptr own = sourcePicture(clip, clipIndex);
    return m_sourceOverrideRule ? m_sourceOverrideRule->overrideClipTrackInfo(own, clipIndex) : own;
}

Candidates EditTrackPictureMezzanine::Impl::encoderCandidates(const PictureTrackInfo& target,
                                                              const std::wstring& targetLabel) const
{
    Candidates candidates;
    for (std::size_t index = 0; index < PictureProcessingStrategy::transformFactories(); ++index) {
        // Transforms that are not encoders yield null here and are skipped.
        if (!dynamic_cast<ChainProcessing::IPictureEncodeTransformFactory*>(
                PictureProcessingStrategy::transformFactoryAt(index)))
            continue;
        // The registered factories are shared by every chain, so the label goes to a copy.
        const std::unique_ptr<ChainProcessing::IPictureTransformFactory> copy(
            PictureProcessingStrategy::transformFactoryAt(index)->clone());
        auto& encoder = dynamic_cast<ChainProcessing::IPictureEncodeTransformFactory&>(*copy);
        encoder.setTargetLabel(targetLabel.c_str());
        for (PictureTrackInfo_ptr& format : encoder.sourceCapabilities(target)) {
            // Computed in a statement of its own because the next one moves format away, and the
            // order in which call arguments are evaluated is not fixed.
            const std::uint32_t distance = Handler::computeUncompressedDistance(*format, target);
            insertCandidate(candidates, std::move(format), distance);
        }
    }
    return candidates;
}

// Returns the first candidate to which all source clips convert; as the list is sorted, that is
// the nearest usable one. One clip that cannot be converted rules a candidate out and ends the
// inner loop.
PictureTrackInfo_ptr
EditTrackPictureMezzanine::Impl::computeUncompressedMezzanine(const EditTrack& track, const PictureTrackInfo& target,
                                                              const Candidates& candidates,
                                                              const std::wstring& targetLabel) const
{
    // The clip that ruled out the nearest candidate, kept for the exception; later candidates do
    // not change it. It has a value at the throw because the caller passes a non-empty list and a
    // rejected candidate records its clip.
    std::optional<std::size_t> failedClip;
    for (const auto& [candidate, distance] : candidates) {
        bool reached = true;
        for (std::size_t j = 0; j < track.clipsCount() && reached; ++j) {
            const EditClip& clip = *track.clip(j);
            if (clip.isFiller())
                continue;
            const PictureTrackInfo_const_ptr clipInfo = queryClipTrackInfo(clip, j);
            if (!converts(*clipInfo, *candidate, targetLabel)) {
                VANTREL_LOG_INFO(L"Failed to build transcode processing chain from clip "
                                 << j << L" '" << describe(*clipInfo) << L"' to mezzanine format '"
                                 << describe(*candidate) << L"'.");
                if (!failedClip)
                    failedClip = j;
                reached = false;
            }
        }
        if (reached) {
            VANTREL_LOG_INFO(L"Computed picture track mezzanine format: " << describe(*candidate) << L".");
            return candidate;
        }
    }
    KIV_THROW(NotImplemented, L"Couldn't detect common uncompressed mezzanine format. Failed to build transcode "
                              L"processing chain from clip "
                                  << *failedClip << L" '"
                                  << describe(*sourcePicture(*track.clip(*failedClip), *failedClip))
                                  << L"' to target format '" << describe(target) << L"'.");
}

// Unlike in computeUncompressedMezzanine(), the clips need not agree on a candidate: clip 0 may
// convert to one encoder input and clip 1 to another. What they share in the end is the compressed
// target, so the input found for a clip is not recorded.
void EditTrackPictureMezzanine::Impl::requireConversionsForEncoder(const EditTrack& track,
                                                                   const PictureTrackInfo& target,
                                                                   const Candidates& candidates,
                                                                   const std::wstring& targetLabel) const
{
    for (std::size_t i = 0; i < track.clipsCount(); ++i) {
        const EditClip& clip = *track.clip(i);
        if (clip.isFiller())
            continue;
        const PictureTrackInfo_const_ptr clipInfo = queryClipTrackInfo(clip, i);
        if (!Handler::isLongGOP(*clipInfo) && PictureProcessingStrategy::formatsDistance(*clipInfo, target) == 0)
            continue;
        const bool settled = std::ranges::any_of(
            candidates, [&](const auto& entry) { return converts(*clipInfo, *entry.first, targetLabel); });
        if (!settled) {
            KIV_THROW(NotImplemented, L"Failed to build transcode processing chain from clip "
                                          << i << L" '" << describe(*clipInfo) << L"' to target format '"
                                          << describe(target) << L"'.");
        }
    }
}

EditTrackPictureMezzanine::EditTrackPictureMezzanine(const EditTrack& track) : m_impl(std::make_unique<Impl>(track)) {}

EditTrackPictureMezzanine::EditTrackPictureMezzanine(const PictureTrackInfo& format)
    : m_impl(std::make_unique<Impl>(format))
{
}

EditTrackPictureMezzanine::EditTrackPictureMezzanine(const EditTrack& track, const wchar_t* targetLabel,
                                                     const PresetsAndOverrides::TrackParameters* trackParameters)
    : m_impl(std::make_unique<Impl>(track, targetLabel, trackParameters))
{
}

// Defined here, where Impl is complete; with the incomplete type in the header the unique_ptr
// could not destroy it.
EditTrackPictureMezzanine::~EditTrackPictureMezzanine() = default;

PictureTrackInfo_const_ptr EditTrackPictureMezzanine::format() const
{
    return m_impl->m_format;
}

IEditSourceOverrideRule_ptr EditTrackPictureMezzanine::sourceOverrideRule() const
{
    return m_impl->m_sourceOverrideRule;
}

} // namespace Vantrel::EditList

/*
 * Passes progressive full-frame pictures through unchanged while the output's track info declares
 * them interlaced. The factory proposes target formats by cloning the source and changing its
 * frame layout, and creates the processor for a chosen pair. The constructor validates that pair
 * before it builds the passage, which rewrites the track info with the target's layout. Apart from
 * that layout, nothing of the target template reaches the output: it is checked against the source
 * and then dropped. The feature toggle governs mixed fields both when formats are proposed and
 * when the processor is built.
 */
#include "Processors/Picture/FakeInterlaceProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Picture/PictureFrames.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;
using namespace MXF::SDK::Metadata::Structural;

bool mixedFieldsAllowed()
{
    // Read anew on each call, so a mixed-fields target that the factory offered is refused by
    // `validate` if the toggle has been switched off in between.
    return Utilities::isFeatureActive(Utilities::Features::ALLOW_SAMEEDITRATE_INTERLACING);
}

// Throws on the first mismatch. The null checks must stay at the top, since the checks after them
// dereference both infos.
void validate(const PictureTrackInfo_const_ptr& source, const PictureTrackInfo_const_ptr& target)
{
    KIV_ENFORCE(source != nullptr, InvalidValue, L"Empty source track info handler is not expected.");
    KIV_ENFORCE(target != nullptr, InvalidValue, L"Empty target track info handler is not expected.");
    KIV_ENFORCE(!Handler::isCompressed(*source), InvalidFormat,
                L"Source picture track info is expected to be uncompressed.");
    KIV_ENFORCE(!Handler::isCompressed(*target), InvalidFormat,
                L"Target picture track info is expected to be uncompressed.");
    KIV_ENFORCE(source->m_frameLayout == FRAME_LAYOUT_FULL_FRAME, InvalidFormat,
                L"FakeInterlaceProcessor requires FULL_FRAME input raster.");
    // Kept for two later checks: a single field has a looser height rule and does not need the
    // toggle.
    const bool singleField = target->m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD;
    KIV_ENFORCE(target->m_frameLayout == FRAME_LAYOUT_MIXED_FIELDS || singleField, InvalidFormat,
                L"FakeInterlaceProcessor can only produce MIXED_FIELDS or SINGLE_FIELD raster.");
    // Numerator and denominator are compared separately, not as a quotient.
    KIV_ENFORCE(source->m_editRate.numerator() == target->m_editRate.numerator() &&
                    source->m_editRate.denominator() == target->m_editRate.denominator(),
                InvalidFormat, L"FakeInterlaceProcessor: source edit rate should be equal to the target one.");
    KIV_ENFORCE(source->m_storedWidth == target->m_storedWidth, InvalidFormat,
                L"Source stored width should be equal to target one.");
    // Frame heights are compared, that is, display lines times the layout's multiplier. A
    // single-field target may instead repeat the source's own display height, as the factory's
    // clone does: with 1080 lines on both sides and multipliers of 1 and 2, the products 1080 and
    // 2160 differ, but the equal heights are accepted.
    KIV_ENFORCE(source->m_displayHeight * Handler::frameHeightMultiplier(*source) ==
                        target->m_displayHeight * Handler::frameHeightMultiplier(*target) ||
                    (source->m_displayHeight == target->m_displayHeight && singleField),
                InvalidFormat, L"Source display raster height should be equal to target one.");
    KIV_ENFORCE(Handler::componentType(*source) == Handler::componentType(*target), InvalidFormat,
                L"Source component type should be equal to target one.");
    KIV_ENFORCE(Handler::horizontalSubsampling(*source) == Handler::horizontalSubsampling(*target), InvalidFormat,
                L"Source chroma subsampling should be equal to the target one.");
    KIV_ENFORCE(Handler::verticalSubsampling(*source) == Handler::verticalSubsampling(*target), InvalidFormat,
                L"Source chroma subsampling should be equal to the target one.");
    KIV_ENFORCE(Handler::componentOrder(*source) == Handler::componentOrder(*target), InvalidFormat,
                L"Source colorspace should be equal to target one.");
    // Comes last, so a pair with a format mismatch is reported as such, whatever the toggle says.
    KIV_ENFORCE(mixedFieldsAllowed() || singleField, OperationNotAllowed,
                L"FakeInterlaceProcessor can only be used for Mixed fields target if ALLOW_SAMEEDITRATE_INTERLACING "
                L"toggle is enabled.");
}

/// The source relabelled; heights, offsets and rates stay the source's.
PictureTrackInfo_ptr relabelled(const PictureTrackInfo& source, std::uint8_t layout)
{
    // Works on a clone, because the source info is shared and const.
    PictureTrackInfo_ptr output = source.clone();
    output->m_frameLayout = layout;
    // Is handed both infos, so the new layout has to be set on the output before this call.
    Handler::transformVideoLineMap(source, *output);
    return output;
}

} // namespace

/// A refresh keeps the relabelling, or the output would turn back into full frames mid-stream.
class FakeInterlaceProcessor::Impl : public RelabellingPassage {
public:
    // The layout is captured by value, so the function does not depend on the target info staying
    // alive when it is called again for a refresh.
    Impl(const std::wstring& name, const PictureTrackInfo_const_ptr& source, const PictureTrackInfo_const_ptr& target)
        : RelabellingPassage(name, source, L"FakeInterlaceProcessor",
                             [layout = target->m_frameLayout](const PictureTrackInfo_const_ptr& input) {
                                 return relabelled(*input, layout);
                             })
    {
    }
};

// The comma expression runs `validate` before `Impl` is constructed. `Impl` dereferences the
// target at once, so a null one has to be rejected first.
FakeInterlaceProcessor::FakeInterlaceProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                               const UpstreamControls& controls,
                                               const PictureTrackInfo_const_ptr& sourceTrackInfo,
                                               const PictureTrackInfo_const_ptr& targetTrackInfoTemplate)
    : PushPushProcessor(session, controls), VantrelObjectHelper(name),
      m_impl((validate(sourceTrackInfo, targetTrackInfoTemplate),
              std::make_unique<Impl>(name, sourceTrackInfo, targetTrackInfoTemplate)))
{
}

// Defined here, where `Impl` is a complete type, as the `unique_ptr` needs for deleting it.
FakeInterlaceProcessor::~FakeInterlaceProcessor() = default;

PushInput& FakeInterlaceProcessor::pushInput()
{
    return m_impl->m_pushInput;
}

PushOutput& FakeInterlaceProcessor::pushOutput()
{
    return m_impl->m_pushOutput;
}

PictureCapabilities FakeInterlaceProcessorFactory::targetCapabilities(const PictureTrackInfo& source,
                                                                      const PictureTrackInfo* goal) const
{
    // An empty list means that this transform has nothing to offer for the source.
    if (Handler::isCompressed(source) || source.m_frameLayout != FRAME_LAYOUT_FULL_FRAME)
        return {};
    // A null goal sets no restriction; a progressive one cannot be reached by a change to an
    // interlaced layout.
    if (goal && !Handler::interlaced(*goal))
        return {};

    PictureCapabilities candidates;
    const auto withLayout = [&source](std::uint8_t layout) {
        PictureTrackInfo_ptr candidate = source.clone();
        candidate->m_frameLayout = layout;
        return candidate;
    };
    // The same condition as in `validate`, so mixed fields are not proposed while the constructor
    // would refuse them.
    if (mixedFieldsAllowed())
        candidates.push_back(withLayout(FRAME_LAYOUT_MIXED_FIELDS));
    candidates.push_back(withLayout(FRAME_LAYOUT_SINGLE_FIELD));
    return candidates;
}

Processor_ptr FakeInterlaceProcessorFactory::create(const MediaSessionInternal& session, const std::wstring& name,
                                                    const UpstreamControls& controls, PictureTrackInfo_const_ptr source,
                                                    PictureTrackInfo_const_ptr target) const
{
    // The constructor validates the pair, so an unsuitable target makes this throw.
    return std::make_shared<FakeInterlaceProcessor>(session, name, controls, source, target);
}

} // namespace Vantrel::Processors

/*
 * Passes single-field pictures on as full frames by changing their description and not their data.
 * The constructor validates the two descriptions, then hands the base class of Impl a function
 * that derives the output's description from the input's. The factory uses the same derivation for
 * its offer, so what it proposes agrees with what the processor announces.
 */
#include "Processors/Picture/SingleFieldToFullFrameProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Picture/PictureFrames.h"

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;
using namespace MXF::SDK::Metadata::Structural;

// As the frames are not converted, whatever determines their size or sample arrangement must agree
// on both sides; only the layout has to differ. The null checks come first because the others
// dereference.
void validate(const PictureTrackInfo_const_ptr& source, const PictureTrackInfo_const_ptr& target)
{
    KIV_ENFORCE(source != nullptr, InvalidValue, L"Empty source track info handler is not expected.");
    KIV_ENFORCE(target != nullptr, InvalidValue, L"Empty target track info handler is not expected.");
    KIV_ENFORCE(!Handler::isCompressed(*source), InvalidFormat,
                L"Source picture track info is expected to be uncompressed.");
    KIV_ENFORCE(!Handler::isCompressed(*target), InvalidFormat,
                L"Target picture track info is expected to be uncompressed.");
    KIV_ENFORCE(source->m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD, InvalidFormat,
                L"SingleFieldToFullFrameProcessor requires SINGLE_FIELD input raster.");
    KIV_ENFORCE(target->m_frameLayout == FRAME_LAYOUT_FULL_FRAME, InvalidFormat,
                L"SingleFieldToFullFrameProcessor can only produce FULL_FRAME raster.");
    // Numerator and denominator must each agree, so an equal quotient is not enough: 50 over 2
    // does not match 25 over 1.
    KIV_ENFORCE(source->m_editRate.numerator() == target->m_editRate.numerator() &&
                    source->m_editRate.denominator() == target->m_editRate.denominator(),
                InvalidFormat, L"SingleFieldToFullFrameProcessor: source edit rate should be equal to the target one.");
    KIV_ENFORCE(source->m_storedWidth == target->m_storedWidth, InvalidFormat,
                L"Source stored width should be equal to target one.");
    KIV_ENFORCE(source->m_storedHeight == target->m_storedHeight, InvalidFormat,
                L"Source stored height should be equal to target one.");
    KIV_ENFORCE(Handler::componentType(*source) == Handler::componentType(*target), InvalidFormat,
                L"Source component type should be equal to target one.");
    KIV_ENFORCE(Handler::horizontalSubsampling(*source) == Handler::horizontalSubsampling(*target) &&
                    Handler::verticalSubsampling(*source) == Handler::verticalSubsampling(*target),
                InvalidFormat, L"Source chroma subsampling should be equal to the target one.");
    KIV_ENFORCE(Handler::componentOrder(*source) == Handler::componentOrder(*target), InvalidFormat,
                L"Source colorspace should be equal to target one.");
}

// Sets the layout field directly, so the heights keep their numbers: a field with 540 stored lines
// becomes a full frame of 540 lines, not 1080. Both callers pass the full-frame layout, one as a
// constant and the other from a target that validate has checked.
PictureTrackInfo_ptr asFullFrame(const PictureTrackInfo& source, std::uint8_t layout)
{
    PictureTrackInfo_ptr target = source.clone();
    target->m_frameLayout = layout;
    target->m_sampledTopness = 1;
    // Dominance tells which of two fields comes first, which has no meaning for a progressive
    // frame.
    target->m_fieldDominance.reset();
    return target;
}

} // namespace

class SingleFieldToFullFrameProcessor::Impl : public RelabellingPassage {
public:
    // The function captures the layout by value, so it does not depend on the target description
    // staying alive. It works on whatever input description it is given, so a changed input yields
    // an output that matches it.
    Impl(const std::wstring& name, const PictureTrackInfo_const_ptr& source, const PictureTrackInfo_const_ptr& target)
        : RelabellingPassage(name, source, L"SingleFieldToFullFrameProcessor",
                             [layout = target->m_frameLayout](const PictureTrackInfo_const_ptr& input) {
                                 return asFullFrame(*input, layout);
                             })
    {
    }
};

// Validation precedes the building of Impl, whose constructor dereferences the target to read its
// layout.
SingleFieldToFullFrameProcessor::SingleFieldToFullFrameProcessor(
    const MediaSessionInternal& session, const std::wstring& name, const UpstreamControls& controls,
    const PictureTrackInfo_const_ptr& sourceTrackInfo, const PictureTrackInfo_const_ptr& targetTrackInfoTemplate)
    : PushPushProcessor(session, controls), VantrelObjectHelper(name),
      m_impl((validate(sourceTrackInfo, targetTrackInfoTemplate),
              std::make_unique<Impl>(name, sourceTrackInfo, targetTrackInfoTemplate)))
{
}

SingleFieldToFullFrameProcessor::~SingleFieldToFullFrameProcessor() = default;

// The input and the output are members that Impl inherits from RelabellingPassage.
PushInput& SingleFieldToFullFrameProcessor::pushInput()
{
    return m_impl->m_pushInput;
}

PushOutput& SingleFieldToFullFrameProcessor::pushOutput()
{
    return m_impl->m_pushOutput;
}

// The goal is ignored and at most one candidate is offered. It differs from the source only in
// layout, topness and dominance, so it meets the equality checks in validate.
PictureCapabilities SingleFieldToFullFrameProcessorFactory::targetCapabilities(const PictureTrackInfo& source,
                                                                               const PictureTrackInfo*) const
{
    if (Handler::isCompressed(source) || source.m_frameLayout != FRAME_LAYOUT_SINGLE_FIELD)
        return {};
    return {asFullFrame(source, FRAME_LAYOUT_FULL_FRAME)};
}

Processor_ptr SingleFieldToFullFrameProcessorFactory::create(const MediaSessionInternal& session,
                                                             const std::wstring& name, const UpstreamControls& controls,
                                                             PictureTrackInfo_const_ptr source,
                                                             PictureTrackInfo_const_ptr target) const
{
    return std::make_shared<SingleFieldToFullFrameProcessor>(session, name, controls, source, target);
}

} // namespace Vantrel::Processors

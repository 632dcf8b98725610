/*
 * Makes interlaced pictures from progressive ones at half the rate, and tells which targets can be
 * made that way. The factory offers descriptions that pass canHandle; the constructor validates
 * the chosen pair again and builds the output description. InputSink then hands units to
 * processElementUnit, which renders one field into m_pendingFrame, adds the other from the next
 * unit and writes the frame downstream. m_receivedEditUnits and m_pendingFrame carry the position
 * within a pair from one write to the next, so units must arrive in picture order.
 */
#include "Processors/Picture/InterlaceProcessor.h"

#include "DataIO/ElementUnitSink.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Picture/PictureFrames.h"

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;
using namespace MXF::SDK::Metadata::Structural;
using MXF::SDK::Templates::Rational32;

bool sameRate(const Rational32& a, const Rational32& b)
{
    return a.numerator() == b.numerator() && a.denominator() == b.denominator();
}

Rational32 twice(const Rational32& rate)
{
    return Rational32(2 * rate.numerator(), rate.denominator());
}

/// An odd numerator doubles the denominator instead.
Rational32 half(const Rational32& rate)
{
    if (rate.numerator() == 0)
        return rate;
    return Rational32(rate.numerator(), 2 * rate.denominator());
}

// A single field is compared as it stands, so it must have as many lines as the progressive frame.
// For other layouts the multiplier turns stored picture heights into frame heights: with
// multipliers of 1 and 2, a source of 1080 lines matches a target of 540.
bool sameDisplayRaster(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    if (target.m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD)
        return source.m_displayHeight == target.m_displayHeight;
    return source.m_displayHeight * Handler::frameHeightMultiplier(source) ==
           target.m_displayHeight * Handler::frameHeightMultiplier(target);
}

// The null checks come first because the others dereference both arguments. Most checks give a
// message of their own for one property; canHandle at the end adds the rest, such as equal line
// lengths and the limits of the raster converter.
void validate(const PictureTrackInfo_const_ptr& source, const PictureTrackInfo_const_ptr& target)
{
    KIV_ENFORCE(source != nullptr, InvalidValue, L"Empty source track info handler is not expected.");
    KIV_ENFORCE(target != nullptr, InvalidValue, L"Empty target track info handler is not expected.");
    KIV_ENFORCE(!Handler::isCompressed(*source), InvalidValue,
                L"Source picture track info is expected to be uncompressed.");
    KIV_ENFORCE(!Handler::isCompressed(*target), InvalidValue,
                L"Target picture track info is expected to be uncompressed.");
    KIV_ENFORCE(!Handler::interlaced(*source), NotImplemented, L"InterlaceProcessor: source needs to be progressive.");
    KIV_ENFORCE(Handler::interlaced(*target), NotImplemented, L"InterlaceProcessor: target needs to be interlaced.");
    // A source at 50/1 goes with a target at 25/1, and one at 60000/1001 with 30000/1001.
    KIV_ENFORCE(sameRate(source->m_editRate, twice(target->m_editRate)), InvalidFormat,
                L"InterlaceProcessor: source edit rate should be equal to multiple of 2 of target one.");
    KIV_ENFORCE(source->m_storedWidth == target->m_storedWidth, InvalidValue,
                L"Source stored width should be equal to target one.");
    KIV_ENFORCE(source->m_displayHeight != 0, InvalidValue,
                L"Unexpected value of '0' for source picture display height.");
    KIV_ENFORCE(target->m_displayHeight != 0, InvalidValue,
                L"Unexpected value of '0' for target picture display height.");
    if (target->m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD)
        KIV_ENFORCE(source->m_displayHeight == target->m_displayHeight, OperationNotAllowed,
                    L"Display height should be equal between source and target when converting to single field.");
    else
        KIV_ENFORCE(sameDisplayRaster(*source, *target), InvalidValue,
                    L"Source display raster height should be equal to the target one");
    KIV_ENFORCE(Handler::componentType(*source) == Handler::componentType(*target), InvalidValue,
                L"Source component type should be equal to target one.");
    KIV_ENFORCE(Handler::horizontalSubsampling(*source) == Handler::horizontalSubsampling(*target), InvalidValue,
                L"Source chroma subsampling should be equal to the target one.");
    KIV_ENFORCE(Handler::verticalSubsampling(*source) == Handler::verticalSubsampling(*target), InvalidValue,
                L"Source chroma subsampling should be equal to the target one.");
    KIV_ENFORCE(Handler::componentOrder(*source) == Handler::componentOrder(*target), InvalidValue,
                L"Source colorspace should be equal to target one.");
    KIV_ENFORCE(InterlaceProcessor::canHandle(*source, *target), OperationNotAllowed,
                L"Interlacing is not supported for specified source/target picture track infos.");
}

PictureTrackInfo_ptr setupTargetTrackInfo(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    // Cloning the source keeps its width, pixel format and other properties; the target
    // contributes rate, vertical geometry, layout and topness.
    PictureTrackInfo_ptr output = source.clone();
    output->m_editRate = target.m_editRate;
    output->m_sampleRate = target.m_editRate;
    output->m_storedHeight = target.m_storedHeight;
    output->m_sampledHeight = target.m_sampledHeight;
    output->m_sampledYOffset = target.m_sampledYOffset;
    output->m_displayHeight = target.m_displayHeight;
    output->m_displayYOffset = target.m_displayYOffset;
    output->m_frameLayout = target.m_frameLayout;
    output->m_sampledTopness = target.m_sampledTopness;
    // Both calls get the output description, so they come after its new heights, offsets and
    // layout are in place.
    Handler::transformActiveAreaRectangle(source, *output);
    Handler::transformVideoLineMap(source, *output);
    return output;
}

} // namespace

class InterlaceProcessor::InputSink final : public DataIO::ElementUnitSink {
public:
    // Keeps a plain reference, so the sink must not be written to or closed once the processor is
    // gone.
    explicit InputSink(InterlaceProcessor& processor) : m_processor(processor) {}

    void write(DataIO::ElementUnit&& unit) override
    {
        // Dropped, as the queue itself drops it: a cut or an abort may close it while a picture is on its way.
        if (!closed())
            m_processor.processElementUnit(std::move(unit));
    }

    void close() override
    {
        // The sink downstream is closed first, because onClosed may throw and the end of the
        // stream has to be passed on even then.
        connectedSink().close();
        m_processor.onClosed();
    }

    bool closed() const override { return connectedSink().closed(); }

private:
    DataIO::ElementUnitSink& connectedSink() const
    {
        const DataIO::ElementUnitSink_ptr sink = m_processor.m_pushOutput->outputTrackSink(0);
        KIV_ENFORCE(sink != nullptr, InvalidState, L"InterlaceProcessor has unconnected output sinks");
        return *sink;
    }

    InterlaceProcessor& m_processor;
};

InterlaceProcessor::InterlaceProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                       const UpstreamControls& controls,
                                       const PictureTrackInfo_const_ptr& sourceTrackInfo,
                                       const PictureTrackInfo_const_ptr& targetTrackInfoTemplate)
    : PushPushProcessor(session, controls), VantrelObjectHelper(name)
{
    // Validation has to precede the next line, which dereferences both pointers. The output size
    // is computed from m_targetTrackInfo, so that must be set before it.
    validate(sourceTrackInfo, targetTrackInfoTemplate);
    m_targetTrackInfo = setupTargetTrackInfo(*sourceTrackInfo, *targetTrackInfoTemplate);
    m_inputFrameSize = rasterFrameSize(sourceTrackInfo, L"InterlaceProcessor", L"source");
    m_outputFrameSize = rasterFrameSize(m_targetTrackInfo, L"InterlaceProcessor", L"target");
    // The value cloned from the source describes the progressive frame and is replaced by the size
    // of the output frame. A 0 is left as it is.
    if (m_targetTrackInfo->m_boundedEditUnitSize != 0)
        m_targetTrackInfo->m_boundedEditUnitSize = static_cast<std::uint32_t>(m_outputFrameSize);

    // InputSink looks up m_pushOutput at the time of each call, so it can be made before that
    // member is set, as long as nothing is written during construction.
    m_pushInput = std::make_unique<SingleTrackPushInput>(name + L"_pushInput", sourceTrackInfo,
                                                         std::make_shared<InputSink>(*this), this);
    m_pushOutput = std::make_unique<SingleTrackPushOutput>(name + L"_pushOutput", m_targetTrackInfo);
    m_rasterConverter = std::make_unique<LintuRasterConverter>(sourceTrackInfo, m_targetTrackInfo);
}

InterlaceProcessor::~InterlaceProcessor() = default;

// The factory and validate share this test, so what the factory offers is not refused by it later.
// Both pixel formats are tested for null before they are compared by value.
bool InterlaceProcessor::canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    return sameDisplayRaster(source, target) && source.m_pixelFormat && target.m_pixelFormat &&
           *source.m_pixelFormat == *target.m_pixelFormat && !Handler::interlaced(source) &&
           Handler::interlaced(target) && sameRate(source.m_editRate, twice(target.m_editRate)) &&
           Handler::bytesPerLine(source) == Handler::bytesPerLine(target) &&
           LintuRasterConverter::canHandle(source, target);
}

void InterlaceProcessor::processElementUnit(DataIO::ElementUnit&& unit)
{
    DataIO::requireNoPosTableOffset(unit, L"InterlaceProcessor");
    // Counted before the parity test below, so the first unit is number 1 and the later one of
    // each pair has an even number.
    ++m_receivedEditUnits;
    const DataIO::ElementUnitSink_ptr sink = m_pushOutput->outputTrackSink(0);
    KIV_ENFORCE(sink != nullptr, InvalidState, L"InterlaceProcessor doesn't have outputTrackSink connected");
    // The raster converter is handed bare pointers without sizes, so a unit of another size could
    // make it read past the end.
    if (unit.size() != m_inputFrameSize)
        KIV_THROW(IOError, L"InterlaceProcessor input elementUnit size "
                               << unit.size() << L" didn't match computed size of source track info "
                               << m_inputFrameSize << L".");

    if (m_targetTrackInfo->m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD) {
        // One frame of each pair: the later one for topness 2, else the earlier one, as for any other value the
        // output still runs at half the rate.
        const bool keepEven = m_targetTrackInfo->m_sampledTopness == 2;
        // With topness 2, units 2, 4, 6 go on; with any other value, units 1, 3, 5. The unit is
        // moved on unconverted, and m_pendingFrame stays empty in this mode.
        if ((m_receivedEditUnits % 2 == 0) == keepEven)
            sink->write(std::move(unit));
        return;
    }

    // An empty m_pendingFrame means that this unit opens a pair.
    if (m_pendingFrame.size() == 0) {
        DataIO::Slice frame = allocateFrame(m_outputFrameSize);
        if (frame.size() != m_outputFrameSize)
            KIV_THROW(BadAlloc, L"InterlaceProcessor - couldn't allocate enough memory for output buffer of size "
                                    << m_outputFrameSize << L".");
        // The frame becomes pending only after its first field is rendered. If rendering throws,
        // m_pendingFrame stays empty and the next unit opens a new pair.
        renderField(unit, frame.data(), true);
        m_pendingFrame = std::move(frame);
        return;
    }
    renderField(unit, m_pendingFrame.data(), false);
    sink->write(DataIO::ElementUnit(std::move(m_pendingFrame)));
    // The size of m_pendingFrame decides which field comes next, so it is emptied explicitly
    // instead of relying on what the move left behind.
    m_pendingFrame = {};
}

void InterlaceProcessor::renderField(const DataIO::ElementUnit& unit, std::uint8_t* frame, bool firstField) const
{
    // The local slice is held until convert returns, since convert works on its bare pointer.
    const DataIO::Slice source = unit.contiguousBuffer();
    m_rasterConverter->convert(source.data(), frame,
                               firstField ? LintuRasterConverter::FirstField : LintuRasterConverter::SecondField,
                               LintuRasterConverter::Best);
}

void InterlaceProcessor::onClosed()
{
    // Nothing is pending after an even number of frames, or for a single-field target.
    if (m_pendingFrame.size() == 0)
        return;
    // A first field is waiting for a partner that will not come. After 1 unit no frame was ever
    // written, which is an error; after 5 units two frames have gone out and the fifth is dropped
    // with a log entry.
    KIV_REQUIRE(m_receivedEditUnits >= 2, InvalidState,
                L"InterlaceProcessor hasn't received enough data to produce any output.");
    VANTREL_LOG_INFO(L"InterlaceProcessor::onClosed - received odd number of progressive frames: last frame has been "
                     L"dropped.");
}

PictureCapabilities InterlaceProcessorFactory::targetCapabilities(const PictureTrackInfo& source,
                                                                  const PictureTrackInfo* goal) const
{
    PictureCapabilities candidates;
    if (Handler::isCompressed(source))
        return candidates;

    if (goal) {
        // The output runs at half the source rate, so a goal at the same rate is out of reach for
        // this transform.
        if (sameRate(goal->m_editRate, source.m_editRate))
            return candidates;
        PictureTrackInfo_ptr candidate = source.clone();
        // A single field is set directly and leaves the height alone, because sameDisplayRaster
        // wants it equal to the source height. Other layouts go through setFrameLayout, which can
        // refuse them.
        if (goal->m_frameLayout == FRAME_LAYOUT_SINGLE_FIELD)
            candidate->m_frameLayout = FRAME_LAYOUT_SINGLE_FIELD;
        else if (!Handler::setFrameLayout(*candidate, goal->m_frameLayout))
            return candidates;
        // The goal's rate is taken unchecked here and judged by canHandle: from 50/1, a goal of
        // 25/1 passes, while 30/1 would need a source of 60/1 and leaves the list empty.
        candidate->m_editRate = goal->m_editRate;
        candidate->m_sampleRate = goal->m_sampleRate;
        candidate->m_sampledTopness = goal->m_sampledTopness;
        if (InterlaceProcessor::canHandle(source, *candidate))
            candidates.push_back(std::move(candidate));
        return candidates;
    }

    // Without a goal, each layout that passes canHandle is offered, so the list holds from none to
    // three candidates, in this order.
    for (const std::uint8_t layout :
         {FRAME_LAYOUT_SEPARATE_FIELDS, FRAME_LAYOUT_MIXED_FIELDS, FRAME_LAYOUT_SINGLE_FIELD}) {
        PictureTrackInfo_ptr candidate = source.clone();
        if (layout == FRAME_LAYOUT_SINGLE_FIELD)
            candidate->m_frameLayout = layout;
        else if (!Handler::setFrameLayout(*candidate, layout))
            continue;
        // The candidate's sample rate stays that of the source; setupTargetTrackInfo later sets
        // the output's sample rate from the edit rate.
        candidate->m_editRate = half(source.m_editRate);
        if (InterlaceProcessor::canHandle(source, *candidate))
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

Processor_ptr InterlaceProcessorFactory::create(const MediaSessionInternal& session, const std::wstring& name,
                                                const UpstreamControls& controls, PictureTrackInfo_const_ptr source,
                                                PictureTrackInfo_const_ptr target) const
{
    // The constructor validates the pair, so a target that does not fit the source throws here.
    return std::make_shared<InterlaceProcessor>(session, name, controls, source, target);
}

} // namespace Vantrel::Processors

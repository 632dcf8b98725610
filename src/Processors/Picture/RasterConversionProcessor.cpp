/*
 * Converts uncompressed frames to another raster on several worker threads. The constructor
 * validates the formats, derives the output description from input and template, and wires a pull
 * input, a multithreaded control and a push output around one shared operator. For each unit the
 * operator checks the size, allocates a target frame, converts into it and writes it to the sink
 * with the unit's own times. A refresh derives a new output description from the same template,
 * clears the control and then announces the description, while converter and expected sizes stay
 * as built.
 */
#include "Processors/Picture/RasterConversionProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/MultiTrackPullInput.h"
#include "Processors/MultithreadedTransformControl.h"
#include "Processors/Picture/PictureFrames.h"
#include "Processors/SingleTrackPushOutput.h"

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;

constexpr std::size_t workersCount = 4;

// Starts from a copy of the input and overwrites only the raster, frame layout, topness, pixel
// format and alpha depth, so whatever the template says elsewhere is ignored.
PictureTrackInfo_ptr setupOutputTrackInfo(const PictureTrackInfo& input, const PictureTrackInfo& outputTemplate)
{
    PictureTrackInfo_ptr output = input.clone();
    output->m_storedWidth = outputTemplate.m_storedWidth;
    output->m_storedHeight = outputTemplate.m_storedHeight;
    output->m_sampledWidth = outputTemplate.m_sampledWidth;
    output->m_sampledHeight = outputTemplate.m_sampledHeight;
    output->m_sampledXOffset = outputTemplate.m_sampledXOffset;
    output->m_sampledYOffset = outputTemplate.m_sampledYOffset;
    output->m_displayWidth = outputTemplate.m_displayWidth;
    output->m_displayHeight = outputTemplate.m_displayHeight;
    output->m_displayXOffset = outputTemplate.m_displayXOffset;
    output->m_displayYOffset = outputTemplate.m_displayYOffset;
    output->m_frameLayout = outputTemplate.m_frameLayout;
    output->m_sampledTopness = outputTemplate.m_sampledTopness;
    output->m_pixelFormat = outputTemplate.m_pixelFormat;
    output->m_alphaSampleDepth = outputTemplate.m_alphaSampleDepth;

    // These steps receive the output with its new raster already filled in, so they have to follow
    // the assignments above.
    Handler::transformActiveAreaRectangle(input, *output);
    Handler::transformGeometryBoxes(input, *output, true);
    Handler::transformVideoLineMap(input, *output);
    Handler::transformColorLevels(input, *output);
    return output;
}

/// A constant frame size stays constant at the new size; a variable one (0) stays variable.
void updateBoundedEditUnitSize(PictureTrackInfo& output, std::uint32_t frameSize)
{
    if (output.m_boundedEditUnitSize != 0)
        output.m_boundedEditUnitSize = frameSize;
}

// The null checks lead because the later ones dereference both descriptions.
void validate(const PictureTrackInfo_const_ptr& input, const PictureTrackInfo_const_ptr& output)
{
    KIV_ENFORCE(input != nullptr, InvalidValue, L"Input picture track info can't be empty.");
    KIV_ENFORCE(output != nullptr, InvalidValue, L"Output picture track info can't be empty.");
    KIV_ENFORCE(!Handler::isCompressed(*input), InvalidValue, L"Input picture track info should be uncompressed.");
    KIV_ENFORCE(!Handler::isCompressed(*output), InvalidValue, L"Output picture track info should be uncompressed.");
    KIV_ENFORCE(Handler::hasAlpha(*input) == Handler::hasAlpha(*output), OperationNotAllowed,
                L"RasterConversionProcessor cannot invent or drop alpha channel.");
    KIV_ENFORCE(output->m_storedWidth > 0, InvalidValue, L"Output stored width can't be zero.");
    KIV_ENFORCE(output->m_storedHeight > 0, InvalidValue, L"Output stored height can't be zero.");
    // Each window, shifted by its offset, must end inside the one around it: a display width of
    // 1904 at offset 16 gives 1920 and fits a sampled width of 1920, while offset 17 gives 1921
    // and is refused. A negative offset wraps to the plain difference, 1920 and -8 to 1912; if it
    // exceeds the size, as with 4 and -8, the sum becomes 4294967292 and fails against ordinary
    // widths.
    const auto sum = [](std::uint32_t size, std::int32_t offset) { return size + static_cast<std::uint32_t>(offset); };
    KIV_ENFORCE(output->m_storedWidth >= sum(output->m_sampledWidth, output->m_sampledXOffset), InvalidValue,
                L"Output sampled width size is invalid.");
    KIV_ENFORCE(output->m_storedHeight >= sum(output->m_sampledHeight, output->m_sampledYOffset), InvalidValue,
                L"Output sampled height size is invalid.");
    KIV_ENFORCE(output->m_sampledWidth >= sum(output->m_displayWidth, output->m_displayXOffset), InvalidValue,
                L"Output display width size is invalid.");
    KIV_ENFORCE(output->m_sampledHeight >= sum(output->m_displayHeight, output->m_displayYOffset), InvalidValue,
                L"Output display height size is invalid.");
    KIV_ENFORCE(Handler::componentOrder(*input) == Handler::componentOrder(*output), InvalidValue,
                L"Input color component order should be equal to output one.");
    KIV_ENFORCE(Handler::horizontalSubsampling(*input) == Handler::horizontalSubsampling(*output) &&
                    Handler::verticalSubsampling(*input) == Handler::verticalSubsampling(*output),
                InvalidValue, L"Source chroma subsampling should be equal to the target one.");
    KIV_ENFORCE(input->m_displayAspectRatio.numerator() == output->m_displayAspectRatio.numerator() &&
                    input->m_displayAspectRatio.denominator() == output->m_displayAspectRatio.denominator(),
                InvalidValue, L"Input aspect ratio should be equal to output one.");
    KIV_ENFORCE(Handler::interlaced(*input) == Handler::interlaced(*output), InvalidValue,
                L"RasterConversionProcessor doesn't support interlacing/deinterlacing.");
    // Comes last because canHandle repeats some of the tests above without saying which one
    // failed; this way those cases get their own message.
    KIV_ENFORCE(RasterConversionProcessor::canHandle(*input, *output), OperationNotAllowed,
                L"RasterConversionProcessor is not capable of converting from specified input track info to output "
                L"track info.");
}

} // namespace

/// Converts one frame on a worker thread. The converter is shared by all workers and only read.
class RasterConversionOperator final : public ITransformOperator {
public:
    RasterConversionOperator(const LintuRasterConverter& converter, std::uint64_t inputSize, std::uint64_t outputSize)
        : m_converter(converter), m_inputSize(inputSize), m_outputSize(outputSize)
    {
    }

    void setRenderQuality(LintuRasterConverter::RenderQuality quality) { m_quality = quality; }

    // Has to happen before the first unit, since process uses the sink without testing it for
    // null.
    void registerOutputTrackSink(std::size_t, std::shared_ptr<IBoundedEssenceSink> sink) override
    {
        m_sink = std::move(sink);
    }

    void process(std::size_t, EssenceUnit&& unit) override
    {
        // Once the sink is closed the unit is dropped here, which spares the allocation and the
        // conversion.
        if (m_sink->closed())
            return;
        // The converter gets bare pointers without lengths, so this test keeps it from reading
        // past the end of a short unit. For 1920 x 1080 in 8-bit 4:2:2 the expected size is
        // 4147200 bytes, and a unit one byte shorter throws.
        const std::uint64_t size = unit.elementUnit.size();
        if (size != m_inputSize)
            KIV_THROW(IOError, L"RasterConversionProcessor received an edit unit of size '"
                                   << size << L"' which doesn't match expected edit unit size " << m_inputSize
                                   << L" for the specifed input picture format.");

        DataIO::Slice target = allocateFrame(m_outputSize);
        // An allocation that failed shows up as an empty slice. Its size of 0 cannot equal
        // m_outputSize, because rasterFrameSize has already refused a zero size in the processor's
        // constructor.
        KIV_REQUIRE(target.size() == m_outputSize, BadAlloc,
                    L"RasterConversionProcessor couldn't allocate enough memory for output buffer.");
        // The library reads through one plain pointer, so the picture is taken as a single run of
        // bytes and held in a local until the call is over.
        const DataIO::Slice source = unit.elementUnit.contiguousBuffer();
        // The target is a new block, and a field render would leave the other field's lines in it
        // unwritten, hence FullFrame.
        m_converter.convert(source.data(), target.data(), LintuRasterConverter::FullFrame, m_quality);
        m_sink->write({unit.startTime, unit.duration, DataIO::ElementUnit(std::move(target))});
    }

    void close(std::size_t) override { m_sink->close(); }
    void reopen(std::size_t) override { m_sink->reopen(); }

private:
    const LintuRasterConverter& m_converter;
    LintuRasterConverter::RenderQuality m_quality = LintuRasterConverter::Best;
    const std::uint64_t m_inputSize;
    const std::uint64_t m_outputSize;
    std::shared_ptr<IBoundedEssenceSink> m_sink;
};

class RasterConversionProcessor::CustomRefreshListener final : public SingleTrackRefreshListener {
public:
    CustomRefreshListener(SingleTrackPushOutput& output, PictureTrackInfo_const_ptr outputTemplate,
                          MultithreadedTransformControl& control)
        : SingleTrackRefreshListener(output), m_outputTemplate(std::move(outputTemplate)), m_control(control)
    {
    }

    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr trackInfo) override
    {
        const PictureTrackInfo_const_ptr input = expectPicture(trackInfo, L"RasterConversionProcessor");
        const PictureTrackInfo_ptr output = setupOutputTrackInfo(*input, *m_outputTemplate);
        updateBoundedEditUnitSize(*output, LintuRasterConverter::bufferSize(output));
        // A track that is not a picture has already thrown in expectPicture, so the control is
        // cleared only for a usable input, and before the new description goes out.
        m_control.clear();
        SingleTrackRefreshListener::notifyRefresh(trackIndex, output);
    }

private:
    // The template is kept, not the derived output, so a refresh starts from the new input alone
    // and carries nothing over from the previous one.
    const PictureTrackInfo_const_ptr m_outputTemplate;
    MultithreadedTransformControl& m_control;
};

RasterConversionProcessor::RasterConversionProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                                     const PictureTrackInfo_const_ptr& inputTrackInfo,
                                                     const PictureTrackInfo_const_ptr& outputTemplate)
    : PullPushProcessor(session), VantrelObjectHelper(name)
{
    validate(inputTrackInfo, outputTemplate);
    const PictureTrackInfo_ptr outputTrackInfo = setupOutputTrackInfo(*inputTrackInfo, *outputTemplate);
    // Built before the edit unit size of the output is adjusted, which does no harm: the library's
    // header does not use that field.
    m_converter = std::make_unique<LintuRasterConverter>(inputTrackInfo, outputTrackInfo);
    const std::uint32_t inputSize = rasterFrameSize(inputTrackInfo, L"RasterConversionOperator", L"source");
    const std::uint32_t outputSize = rasterFrameSize(outputTrackInfo, L"RasterConversionOperator", L"target");
    // The operator keeps a reference to the converter, not a share in it, so m_converter must
    // outlive the workers.
    m_operator = std::make_shared<RasterConversionOperator>(*m_converter, inputSize, outputSize);
    // Done before the push output receives the description, so that its initial format already
    // states the new frame size.
    updateBoundedEditUnitSize(*outputTrackInfo, outputSize);

    m_transformControl = std::make_unique<MultithreadedTransformControl>(name + L"_multithreadedTransformControl",
                                                                         m_operator, workersCount);
    // The wiring order follows the dependencies: the output reports to the control, the refresh
    // listener needs both of them, and the input needs the listener and the control. They are
    // linked by raw pointers and references, and the members of this class keep them alive.
    m_pushOutput = std::make_shared<SingleTrackPushOutput>(name + L"_pushOutput", outputTrackInfo);
    m_pushOutput->setListener(m_transformControl.get());
    m_refreshListener = std::make_unique<CustomRefreshListener>(*m_pushOutput, outputTemplate, *m_transformControl);
    m_pullInput = makeSingleTrackPullInput(name + L"_pullInput", inputTrackInfo, m_refreshListener.get(),
                                           m_transformControl.get());
}

// After the body, members are destroyed in reverse order of declaration, so the converter goes
// last, behind the operator that refers to it.
RasterConversionProcessor::~RasterConversionProcessor()
{
    // The workers go first: they use the converter.
    m_transformControl.reset();
}

// Covers compression, aspect ratio, interlacing and the library's own answer. The constructor
// demands more through validate: equal component order, subsampling and alpha, and output windows
// that nest.
bool RasterConversionProcessor::canHandle(const PictureTrackInfo& input, const PictureTrackInfo& output)
{
    return !Handler::isCompressed(input) && !Handler::isCompressed(output) &&
           input.m_displayAspectRatio.numerator() == output.m_displayAspectRatio.numerator() &&
           input.m_displayAspectRatio.denominator() == output.m_displayAspectRatio.denominator() &&
           Handler::interlaced(input) == Handler::interlaced(output) && LintuRasterConverter::canHandle(input, output);
}

void RasterConversionProcessor::setRenderQuality(LintuRasterConverter::RenderQuality quality)
{
    // Frames are converted at Best until this is called, the operator's initial value.
    m_operator->setRenderQuality(quality);
}

ProcessorControl& RasterConversionProcessor::processorControl()
{
    return *m_transformControl;
}

PushOutput& RasterConversionProcessor::pushOutput()
{
    return *m_pushOutput;
}

// The upstream controls are not used. Formats that validate refuses surface here as exceptions
// from the constructor, not as a null processor.
Processor_ptr RasterConversionProcessorFactory::create(const MediaSessionInternal& session, const std::wstring& name,
                                                       const UpstreamControls&, PictureTrackInfo_const_ptr source,
                                                       PictureTrackInfo_const_ptr target) const
{
    return std::make_shared<RasterConversionProcessor>(session, name, source, target);
}

} // namespace Vantrel::Processors

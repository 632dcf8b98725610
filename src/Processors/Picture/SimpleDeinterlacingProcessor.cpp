/*
 * Turns interlaced frames into progressive ones, one frame for each iteration. The constructor
 * validates both descriptions and derives the output's description, the kernel geometry and the
 * two frame sizes from the source. After that, nextIteration reads a unit, has it checked and
 * passed through the kernel into a new buffer, and writes that buffer to the output sink, which it
 * closes at the end of input or after an abort. The iterating thread shares only the abort flag
 * and the unit count with other threads, and both are atomic.
 */
#include "Processors/Picture/SimpleDeinterlacingProcessor.h"

#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/MultiTrackPullInput.h"
#include "Processors/Picture/DeinterlacingKernels.h"
#include "Processors/Picture/PictureFrames.h"

#include <atomic>

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;
using namespace MXF::SDK::Metadata::Structural;

bool isFieldBased(const PictureTrackInfo& track)
{
    return track.m_frameLayout == FRAME_LAYOUT_MIXED_FIELDS || track.m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS;
}

bool is422(ComponentOrder order)
{
    return order == COMPONENTORDER_YUV_4220_PLANAR || order == COMPONENTORDER_YVU_4220_PLANAR;
}

// Since canHandle admits only these four orders, a false is422 can be taken as 4:2:0 when the
// geometry is built.
bool isPlanar8BitYuv(ComponentOrder order)
{
    return is422(order) || order == COMPONENTORDER_YUV_4200_PLANAR || order == COMPONENTORDER_YVU_4200_PLANAR;
}

// The null checks come first because the later ones dereference both pointers. The single checks
// give a precise message for common mismatches; canHandle at the end covers the rest, such as
// alpha and the sampled and display sizes.
void validate(const PictureTrackInfo_const_ptr& source, const PictureTrackInfo_const_ptr& target)
{
    KIV_ENFORCE(source != nullptr, InvalidValue, L"Empty source track info handler is not expected.");
    KIV_ENFORCE(target != nullptr, InvalidValue, L"Empty target track info handler is not expected.");
    KIV_ENFORCE(isFieldBased(*source), InvalidFormat,
                L"SimpleDeinterlacingProcessor only supports mixed fields or separate fields input.");
    KIV_ENFORCE(target->m_frameLayout == FRAME_LAYOUT_FULL_FRAME, InvalidFormat,
                L"SimpleDeinterlacingProcessor can only produce a full frame progressive target.");
    KIV_ENFORCE(source->m_storedWidth == target->m_storedWidth, InvalidFormat,
                L"Source stored width should be equal to target one.");
    // Buffer heights are compared instead of stored heights because the layouts differ. In MXF the
    // stored height of separate fields is that of one field, so a picture of 1080 lines has 540
    // there and 1080 as a full frame.
    KIV_ENFORCE(Handler::uncompressedBufferHeight(*source) == Handler::uncompressedBufferHeight(*target), InvalidFormat,
                L"Source uncompressed buffer height does not match target one.");
    KIV_ENFORCE(Handler::componentType(*source) == Handler::componentType(*target), InvalidFormat,
                L"Source component type should be equal to target one.");
    KIV_ENFORCE(source->m_sampledTopness == 1, InvalidFormat,
                L"Simple deinterlacing only works for sampled topness equal to 1.");
    KIV_ENFORCE(SimpleDeinterlacingProcessor::canHandle(*source, *target), InvalidFormat,
                L"Simple de-interlacing is not supported for specified source/target picture track infos.");
}

// Serves the factory's offer, the initial output description and the refreshed ones, so all three
// are derived in the same way. The source is not altered.
PictureTrackInfo_ptr asFullFrame(const PictureTrackInfo& source)
{
    PictureTrackInfo_ptr target = source.clone();
    Handler::setFrameLayout(*target, FRAME_LAYOUT_FULL_FRAME);
    return target;
}

} // namespace

class SimpleDeinterlacingProcessor::Impl {
public:
    Impl(const std::wstring& name, const PictureTrackInfo_const_ptr& source)
        : m_sourceTrackInfo(source), m_targetTrackInfo(asFullFrame(*source)),
          m_pushOutput(name + L"_pushOutput", m_targetTrackInfo),
          m_refreshListener(m_pushOutput, L"SimpleDeinterlacingProcessor",
                            [](const PictureTrackInfo_const_ptr& input) { return asFullFrame(*input); }),
          m_pullInput(makeSingleTrackPullInput(name + L"_pullInput", source, &m_refreshListener)),
          m_geometry{source->m_storedWidth, Handler::uncompressedBufferHeight(*source),
                     source->m_frameLayout == FRAME_LAYOUT_SEPARATE_FIELDS, is422(Handler::componentOrder(*source))},
          m_sourceFrameSize(Handler::uncompressedBufferSize(*source)),
          m_targetFrameSize(Handler::uncompressedBufferSize(*m_targetTrackInfo))
    {
    }

    // Returns false in the iteration that closes the sink, and the caller must stop there, since a
    // further call would close it again. If the source reports its end along with the last of two
    // units, the second call writes that unit and returns false; if it reports it later, a third
    // call does.
    bool nextIteration()
    {
        const DataIO::ElementUnitSource_ptr source = m_pullInput->inputTrackSource(0);
        KIV_ENFORCE(source != nullptr, InvalidState, L"SimpleDeinterlacingProcessor's input is not connected.");
        if (!source->endOfStream() && !m_aborted) {
            std::optional<DataIO::ElementUnit> unit = source->read();
            if (unit && !unit->empty())
                deinterlace(*unit);
            else
                KIV_ENFORCE(source->endOfStream(), NotEnoughData, L"Empty slice is not expected before end of stream.");
        }
        // Tested again after the read, so that an end or an abort that came meanwhile is acted on
        // in this iteration. Both take the same way out.
        if (source->endOfStream() || m_aborted) {
            outputSink().close();
            return false;
        }
        return true;
    }

    void deinterlace(const DataIO::ElementUnit& unit)
    {
        // Counts units taken from the input, so the unit in hand is included before its frame is
        // written.
        ++m_processedCount;
        // The kernels read whole frames: a short unit would be read past its end.
        KIV_ENFORCE(unit.size() == m_sourceFrameSize, InvalidValue,
                    L"SimpleDeinterlacingProcessor received an edit unit of size "
                        << unit.size() << L" instead of the source frame size " << m_sourceFrameSize << L".");
        DataIO::Slice target = allocateFrame(m_targetFrameSize);
        KIV_REQUIRE(target.size() == m_targetFrameSize, BadAlloc,
                    L"SimpleDeinterlacingProcessor::nextIteration - couldn't allocate enough memory for output buffer");
        const DataIO::Slice source = unit.contiguousBuffer();
        // The kernel gets bare pointers without lengths, which is why both buffer sizes are
        // checked above. It also needs the source in one contiguous run.
        Deinterlacing::deinterlace(m_geometry, source.data(), target.data());
        outputSink().write(DataIO::ElementUnit(std::move(target)));
    }

    // Looked up at each use because the output is connected only after construction. Both callers
    // use the reference within the same statement and do not keep it.
    DataIO::ElementUnitSink& outputSink()
    {
        const DataIO::ElementUnitSink_ptr sink = m_pushOutput.outputTrackSink(0);
        KIV_ENFORCE(sink != nullptr, InvalidState, L"SimpleDeinterlacingProcessor's output is not connected.");
        return *sink;
    }

    const PictureTrackInfo_const_ptr m_sourceTrackInfo;
    const PictureTrackInfo_const_ptr m_targetTrackInfo;
    // These three must stay in this order, which is the order of construction: the listener is
    // built on the output, and the input takes the listener's address. Destruction runs in
    // reverse, so the input goes first.
    SingleTrackPushOutput m_pushOutput;
    DerivingRefreshListener m_refreshListener;
    const std::unique_ptr<PullInput> m_pullInput;
    // The geometry and the sizes are fixed at construction and do not follow a refreshed
    // description; a unit of another size is refused. A 1920 by 1080 frame in 8-bit 4:2:0 without
    // padding takes 1920 * 1080 * 3 / 2 = 3110400 bytes.
    const Deinterlacing::Geometry m_geometry;
    const std::uint64_t m_sourceFrameSize;
    const std::uint64_t m_targetFrameSize;
    std::atomic<std::uint64_t> m_processedCount = 0;
    std::atomic<bool> m_aborted = false;
};

// The comma expression runs validate before Impl is built, because Impl's initialisers dereference
// the source.
SimpleDeinterlacingProcessor::SimpleDeinterlacingProcessor(const MediaSessionInternal& session,
                                                           const std::wstring& name,
                                                           const PictureTrackInfo_const_ptr& sourceTrackInfo,
                                                           const PictureTrackInfo_const_ptr& targetTrackInfoTemplate)
    : PullPushProcessor(session), VantrelObjectHelper(name),
      m_impl((validate(sourceTrackInfo, targetTrackInfoTemplate), std::make_unique<Impl>(name, sourceTrackInfo)))
{
}

// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
SimpleDeinterlacingProcessor::~SimpleDeinterlacingProcessor() = default;

// Does not test the frame layouts themselves; callers must do that, as validate and the factory
// do.
bool SimpleDeinterlacingProcessor::canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    return source.m_pixelFormat && target.m_pixelFormat && source.m_storedWidth == target.m_storedWidth &&
           source.m_sampledWidth == target.m_sampledWidth && source.m_displayWidth == target.m_displayWidth &&
           Handler::uncompressedBufferHeight(source) == Handler::uncompressedBufferHeight(target) &&
           Handler::uncompressedSampledBufferHeight(source) == Handler::uncompressedSampledBufferHeight(target) &&
           Handler::uncompressedDisplayBufferHeight(source) == Handler::uncompressedDisplayBufferHeight(target) &&
           Handler::componentType(source) == COMPONENTTYPE_8BIT &&
           Handler::componentType(target) == COMPONENTTYPE_8BIT && isPlanar8BitYuv(Handler::componentOrder(source)) &&
           Handler::componentOrder(source) == Handler::componentOrder(target) && !Handler::hasAlpha(source) &&
           !Handler::hasAlpha(target) && source.m_sampledTopness == 1;
}

PullInput& SimpleDeinterlacingProcessor::pullInput()
{
    return *m_impl->m_pullInput;
}

PushOutput& SimpleDeinterlacingProcessor::pushOutput()
{
    return m_impl->m_pushOutput;
}

bool SimpleDeinterlacingProcessor::nextIteration()
{
    return m_impl->nextIteration();
}

// Only notes the request. The iterating thread sees the flag and closes the sink itself, so the
// sink is not touched from the calling thread.
bool SimpleDeinterlacingProcessor::attemptToAbort()
{
    m_impl->m_aborted = true;
    return true;
}

std::uint64_t SimpleDeinterlacingProcessor::processedEditUnitsCount()
{
    return m_impl->m_processedCount;
}

PictureCapabilities SimpleDeinterlacingProcessorFactory::targetCapabilities(const PictureTrackInfo& source,
                                                                            const PictureTrackInfo*) const
{
    // The layout test is needed here because canHandle has none: a suitable source that is already
    // a full frame would otherwise be offered as its own target.
    if (Handler::isCompressed(source) || Handler::hasAlpha(source) || !isFieldBased(source) ||
        source.m_sampledTopness != 1)
        return {};
    PictureTrackInfo_ptr candidate = asFullFrame(source);
    if (!SimpleDeinterlacingProcessor::canHandle(source, *candidate))
        return {};
    return {candidate};
}

Processor_ptr SimpleDeinterlacingProcessorFactory::create(const MediaSessionInternal& session, const std::wstring& name,
                                                          const UpstreamControls&, PictureTrackInfo_const_ptr source,
                                                          PictureTrackInfo_const_ptr target) const
{
    return std::make_shared<SimpleDeinterlacingProcessor>(session, name, source, target);
}

} // namespace Vantrel::Processors

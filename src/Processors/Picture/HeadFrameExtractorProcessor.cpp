/*
 * Forwards a clip's picture track unchanged and writes a JPEG image of one of its pictures into
 * the target folder on the way. Each incoming unit is counted; those needed are first given to a
 * private chain, which decodes and converts them on the same thread, and the unit then goes on to
 * the output. Frames leaving the chain come back to this object to be compressed and written. The
 * first frame is written as a provisional image and overwritten by the wanted one, so a clip
 * shorter than the offset still gets an image. The chain is dropped once the image is final or the
 * input ends.
 */
#include "Processors/Picture/HeadFrameExtractorProcessor.h"

#include "Core/TimeUtils.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Jobs/CreatedFiles.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileHandler.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/DataIO/JobMarks.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/System.h"
#include "Model/TrackCast.h"
#include "Processors/Picture/HeadFrameChain.h"
#include "Processors/Picture/HeadFrameImage.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/SingleTrackPushOutput.h"
#include "Utilities/QVPathUtils.h"
#include "platform/MXF/Types/Platform.h"

#include <boost/core/demangle.hpp>
#include <turbojpeg.h>

#include <algorithm>
#include <filesystem>

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;

// On TurboJPEG's scale from 1 to 100.
constexpr int jpegQuality = 85;
constexpr int mostAccurateDCT = TJFLAG_ACCURATEDCT;

/// A rewrap decodes nothing but its head frame, so a codec that fails on it is named as the head frame's.
template <class Step>
void makingTheHeadFrame(Step&& step)
{
    // Only a codec error is reworded, and it keeps its type, so handlers for it still match; other
    // exceptions pass unchanged.
    try {
        step();
    } catch (const Exceptions::CodecError& failure) {
        KIV_THROW(CodecError, L"The clip's head frame, a JPEG image of its first picture, could not be made. "
                                  << failure.message());
    }
}
/// Lifts pictures that would have to be enlarged above every path whose picture is large enough.
constexpr int enlargementPenalty = 0x3FFFFFFF;

std::uint64_t preChargeUnits(const PictureTrackInfo& track)
{
    // The pre-charge is stored in seconds: 0.08 s at 25 units a second makes 2 units. A track
    // without one is an error, not a pre-charge of zero.
    KIV_ENFORCE(track.m_framePreCharge.has_value(), InvalidValue, L"Frame precharge was not set in input track.");
    return static_cast<std::uint64_t>(Core::convertSecondsToUnits(*track.m_framePreCharge, track.m_editRate));
}

} // namespace

HeadFrameExtractorProcessor::HeadFrameExtractorProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                                         const UpstreamControls& controls,
                                                         const std::wstring& targetPath, std::uint64_t headFrameOffset,
                                                         const PictureTrackInfo_const_ptr& trackInfo)
    : PushPushProcessor(session, controls), VantrelObjectHelper(name), m_inputTrackInfo(trackInfo),
      m_headFrameOffset(headFrameOffset),
      m_targetPath(Kiv::DataIO::FileIO::reachablePath(Utilities::QVPathUtils::decodeIfFileURL(targetPath)))
{
    // The input's sink calls back into this object, for each unit and once for the end.
    m_pushInput = std::make_unique<SingleTrackPushInput>(
        name + L"_pushInput", m_inputTrackInfo,
        std::make_shared<DelegatingSliceSink>(
            [this](DataIO::ElementUnit&& unit) { processInputElementUnit(std::move(unit)); }, [this] { close(); }),
        nullptr);
    m_pushOutput = std::make_unique<SingleTrackPushOutput>(name + L"_pushOutput", m_inputTrackInfo);

    VANTREL_LOG_INFO(L"HeadFrameExtractor::ctor: targetPath = " << m_targetPath << L" headFrameOffset = "
                                                                << m_headFrameOffset);
    // A picture of that name in the folder is the user's, or a clip's that was written there: it is not replaced, and
    // the job is refused before anything is written, as for a folder that holds the clip's AAF. One that a job marked
    // as unfinished, in a folder that holds no AAF and that no job claims now (the target claims it before this is
    // made), was left by a job that ended before its clip, as a killed one does: it is this job's to replace.
    const std::wstring image = imagePath();
    if (Kiv::DataIO::FileIO::exists(image)) {
        if (!Kiv::DataIO::JobMarks::isUnfinished(image))
            KIV_THROW(IOError, L"The folder of the clip holds a file of the clip's head frame already: '"
                                   << image
                                   << L"', which is not one that a job of this library left unfinished. It is left as "
                                      L"it is, and nothing is written.");
        // Without a claim, as on a share without its lock service, it may be the head frame of a live job's clip.
        const std::wstring folder = MXF::SDK::Platform::widePath(MXF::SDK::Platform::pathOf(image).parent_path());
        if (!session.createdFiles().holdsClaimOf(folder))
            KIV_THROW(IOError, L"The folder of the clip holds a file of the clip's head frame already: '"
                                   << image
                                   << L"', which a job left unfinished, and its file system keeps no claim of the "
                                      L"folder, so that another job may be writing the clip now. It is left as it is, "
                                      L"and nothing is written.");
        VANTREL_LOG_WARN(L"The head frame '" << image
                                             << L"' is that of a clip that a job which ended before it had finished "
                                                L"it left in the folder: this job writes its own in its place.");
    }
    // Built only after the checks on the existing image, so a refused job sets up no processors.
    const bool isValid = tryCreateProcessorsChain();
    KIV_ENFORCE(isValid, InvalidState, L"HeadFrameExtractorProcessor couldn't create processing chain.");
    VANTREL_LOG_INFO(L"HeadFrameExtractor::ctor: processingChain.isValid = " << isValid);
}

HeadFrameExtractorProcessor::~HeadFrameExtractorProcessor() = default;

PushInput& HeadFrameExtractorProcessor::pushInput()
{
    return *m_pushInput;
}

PushOutput& HeadFrameExtractorProcessor::pushOutput()
{
    return *m_pushOutput;
}

// `complexity` is written only when the result is true.
bool HeadFrameExtractorProcessor::formatSupported(const PictureTrackInfo_const_ptr& trackInfo, int& complexity)
{
    const HeadframeCreationRoutine routine = createHeadframeCreationRoutine(*trackInfo);
    if (!routine.strategy || !routine.strategy->isValid())
        return false;
    // The penalty added below is 1073741823, about half of the range of a 32-bit `int`, so the sum
    // does not overflow as long as the complexity itself is at most 1073741824.
    complexity = static_cast<int>(routine.strategy->complexity());

    const Rational32 aspectRatio = headframeAspectRatio(*trackInfo);
    const bool largeEnough = trackInfo->m_displayWidth >= headFrameWidth &&
                             Handler::uncompressedDisplayBufferHeight(*trackInfo) >= headFrameHeight(aspectRatio);
    if (!largeEnough)
        complexity += enlargementPenalty;
    return true;
}

PictureTrackInfo_const_ptr HeadFrameExtractorProcessor::headFrameTrackInfo() const
{
    // While the chain is still empty this falls through to the input track, which is what makes it
    // the source of the first step in `tryCreateProcessorsChain`.
    if (m_chainController) {
        if (const PushOutput* output = m_chainController->lastPushOutput())
            return qv_track_cast<PictureTrackInfo>(output->trackInfo(0));
    }
    return m_inputTrackInfo;
}

bool HeadFrameExtractorProcessor::tryCreateProcessorsChain()
{
    const HeadframeCreationRoutine routine = createHeadframeCreationRoutine(*m_inputTrackInfo);
    if (!routine.strategy || !routine.strategy->isValid())
        return false;
    m_compressFunction = routine.compressFunction;
    const ChainProcessing::PictureProcessingStrategy& strategy = *routine.strategy;

    VANTREL_LOG_INFO(L"Inserting headframe extraction chain: ");
    VANTREL_LOG_INFO(L"Source format: " << Handler::formatDescription(*m_inputTrackInfo, L", "));
    // This loop only logs the plan; the next one builds it.
    for (std::size_t step = 0; step < strategy.transformsCount(); ++step) {
        VANTREL_LOG_INFO(L"->");
        const ChainProcessing::IPictureTransformFactory& factory = *strategy.transformFactory(step);
        VANTREL_LOG_INFO(L"Transform factory: " << boost::core::demangle(typeid(factory).name()));
        VANTREL_LOG_INFO(L"Transform output format: "
                         << Handler::formatDescription(*strategy.transformTargetFormat(step), L", "));
    }

    // Created even for a strategy without transforms. Its input sink is then null, and
    // `processInputElementUnit` hands the units directly to the compressor.
    m_chainController = std::make_shared<SimpleChainController>();
    for (std::size_t step = 0; step < strategy.transformsCount(); ++step) {
        const PictureTrackInfo_const_ptr target = strategy.transformTargetFormat(step);
        // Taken from the chain's actual last output, not from the strategy's previous target, so
        // that each step is set up for what it will really receive.
        const PictureTrackInfo_const_ptr source = headFrameTrackInfo();
        const Processor_ptr processor =
            strategy.transformFactory(step)->createTransformProcessor(session(), objectName(), {}, source, target);
        // This order matters: `prepareStep` may append a filter, which belongs behind this
        // processor. The two offsets are given without pre-charge, as they count decoded frames.
        m_chainController->push_back(processor);
        m_chainController->prepareStep(session(), processor, *source, *target, {m_firstFrameOffset, m_headFrameOffset});
    }
    // Finished frames return to this object. The sink has no close function, because the end of
    // the chain needs no action here.
    if (PushOutput* output = m_chainController->lastPushOutput())
        output->registerOutputTrackSink(
            0, std::make_shared<DelegatingSliceSink>(
                   [this](DataIO::ElementUnit&& frame) { processHeadframeElementUnit(std::move(frame)); }, nullptr));
    return true;
}

// The head frame is made before the unit is passed on, so if that throws, the unit does not reach
// the output.
void HeadFrameExtractorProcessor::processInputElementUnit(DataIO::ElementUnit&& unit)
{
    KIV_ENFORCE(unit.metadata().m_posTableOffsetInSeconds == 0, NotImplemented,
                L"posTableOffset not supported by HeadFrameExtractorProcessor.");
    // Zero-based and counted from the first unit received, pre-charge included.
    const std::uint64_t index = m_inputUnitsCount++;

    if (!m_headFrameDone) {
        const std::uint64_t preCharge = preChargeUnits(*m_inputTrackInfo);
        // Both offsets are relative to the clip's start, so the pre-charge is added to compare
        // them with `index`. With a pre-charge of 2, a first offset of 0 and a head frame at 50,
        // an intra-coded track sends only units 2 and 52 into the chain, and unit 53 (count 54 >
        // 52 + 1) closes it. A long-GOP track sends every unit until the image is done, because
        // its pictures depend on others.
        const std::uint64_t headFrame = m_headFrameOffset + preCharge;
        const std::uint64_t firstFrame = m_firstFrameOffset + preCharge;
        if (!Handler::isLongGOP(*m_inputTrackInfo) && index != headFrame && index != firstFrame) {
            // The head frame lies beyond the end, or has come out of the chain already.
            if (m_chainController && m_inputUnitsCount > std::max(headFrame, firstFrame) + 1)
                closePrivateChain();
        } else {
            // The chain gets a unit of its own, as the original is still to be moved to the output
            // below.
            DataIO::ElementUnit copy(unit.contiguousBuffer());
            if (m_chainController && m_chainController->inputSink()) {
                VANTREL_LOG_INFO(L"HeadFrameExtractor sent input slice of size " << copy.size()
                                                                                 << L" downstream for processing.");
                makingTheHeadFrame([&] {
                    // The write alone may only fill an adapter; `nextIteration` makes the
                    // processors work on it.
                    m_chainController->inputSink()->write(std::move(copy));
                    m_chainController->nextIteration();
                });
                // The chain is destroyed here and not where the image is written, since that code
                // runs inside the chain's own calls.
                if (m_headFrameDone)
                    m_chainController.reset();
            } else {
                processHeadframeElementUnit(std::move(copy));
            }
        }
    }

    if (const DataIO::ElementUnitSink_ptr sink = m_pushOutput->outputTrackSink(0))
        sink->write(std::move(unit));
}

std::wstring HeadFrameExtractorProcessor::imagePath() const
{
    // Named as the clip's AAF is: by the folder that the path leads to.
    const std::filesystem::path name = MXF::SDK::Platform::pathOf(Kiv::DataIO::FileIO::folderName(m_targetPath));
    // For a folder named `clip` the image is `clip.jpg` inside it. What follows the last dot of
    // the name counts as its extension, so `shot.v2` gives `shot.jpg`.
    return MXF::SDK::Platform::widePath(MXF::SDK::Platform::pathOf(m_targetPath) /
                                        std::filesystem::path(name).replace_extension(".jpg"));
}

void HeadFrameExtractorProcessor::processHeadframeElementUnit(DataIO::ElementUnit&& frame)
{
    // Frames that still come out of the chain after the final image are ignored.
    if (m_headFrameDone)
        return;
    session().createdFiles().makeFolders(m_targetPath);
    const std::wstring path = imagePath();
    VANTREL_LOG_DEBUG(L"HeadFrameExtractor::processDecodedSlice - target filename path = \"" << path << L"\".");

    const DataIO::Slice raw = frame.contiguousBuffer();
    TJBufferHolder jpeg;
    // Compression precedes the creation of the file, so a failure here leaves any earlier image as
    // it was.
    if (m_compressFunction->compress(raw.data(), raw.size(), jpeg, jpegQuality, mostAccurateDCT) == -1)
        KIV_THROW(OperationNotAllowed, L"Couldn't compress an image into a JPEG image: " << jpegErrorText());

    session().createdFiles().opening(path);
    // `CreateAlways` lets the second image replace the provisional one under the same name.
    Kiv::DataIO::FileHandler file(path, Kiv::DataIO::FileIO::CreateAlways);
    session().createdFiles().addFile(path);
    // Until its clip is finished, which takes the mark away.
    Kiv::DataIO::JobMarks::markUnfinished(path);
    file.write(jpeg.m_buffer, jpeg.m_size);
    if (!file.close()) {
        // Read at once, before composing the message can change the system's last error.
        const std::wstring reason = Kiv::Utilities::System::lastErrorMessage();
        KIV_THROW(IOError, L"Couldn't finish writing the head frame \"" << path << L"\": " << reason << L".");
    }

    // Evaluated before the count goes up. With a first offset of 0 and a head frame at 50, the
    // first image leaves this false and the second makes it true. With a head frame at 0, the
    // first image is already the final one.
    m_headFrameDone = m_writtenImagesCount != 0 || m_headFrameOffset <= m_firstFrameOffset;
    ++m_writtenImagesCount;
    // Observers are told of the provisional image too, so they may get two events. They are given
    // a copy, as `jpeg` is local to this call.
    if (m_headFrameExtractedEvent.hasObservers())
        m_headFrameExtractedEvent.fire(this, Kiv::DataIO::BufferHolder::copyOf(jpeg.m_buffer, jpeg.m_size));
    // Stops the running iteration early; whoever started it releases the chain.
    if (m_headFrameDone && m_chainController)
        m_chainController->finish();
}

// Needs an existing chain, which both callers check. Closing the input and running once more
// brings out frames that the processors still hold, so the image may be written only now.
void HeadFrameExtractorProcessor::closePrivateChain()
{
    if (m_chainController->inputSink() && !m_chainController->finished()) {
        makingTheHeadFrame([&] {
            m_chainController->inputSink()->close();
            m_chainController->nextIteration();
        });
    }
    m_chainController.reset();
}

void HeadFrameExtractorProcessor::close()
{
    // The output is ended first, so it gets its end even if making the image from the remaining
    // frames then throws.
    if (const DataIO::ElementUnitSink_ptr sink = m_pushOutput->outputTrackSink(0))
        sink->close();
    if (m_chainController)
        closePrivateChain();
}

} // namespace Vantrel::Processors

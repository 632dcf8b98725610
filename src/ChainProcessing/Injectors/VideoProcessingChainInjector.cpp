/*
 * Turns the picture strategy's plan into a queue of processors still to be made and hands them out
 * one at a time from its front. computeTrackComplexity only rates a track and keeps nothing,
 * whereas handleTrack works out the strategy again, fills the queue and then places the extensions
 * that came too early. An entry makes its processor when createNextProcessor reaches it, from the
 * track and controls passed in at that moment. Extensions are placed by the target formats in the
 * queue, so one that comes late is matched against the steps that are left.
 */
#include "ChainProcessing/Injectors/VideoProcessingChainInjector.h"

#include "Core/TimeUtils.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "Processors/BaseDecoder.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"

#include <boost/core/demangle.hpp>

#include <iterator>
#include <typeinfo>
#include <utility>

namespace Vantrel::ChainProcessing {

namespace {

using Handler = PictureTrackInfoHandler;

// The step behind an extension was planned for the format in front of it, so the output must equal
// the input by value. These checks run when the processor is made, not when the extension is
// inserted.
Processor_ptr createExtensionProcessor(IChainInjectorExtension& extension, const PictureTrackInfo_const_ptr& input,
                                       const UpstreamControls& controls)
{
    Processor_ptr processor = extension.processorFactory().createProcessor(input, controls);
    KIV_ENFORCE(processor != nullptr, InvalidValue, L"Extensions's processor factory returned empty processor.");
    KIV_ENFORCE(!processor->preloadControl(), InvalidStructure,
                L"Extension's processor is not allowed to require preload.");

    const Processors::ProcessorOutput* output = processor->output();
    KIV_ENFORCE(output && output->trackCount() == 1, InvalidStructure,
                L"Extension's processor is expected to have single track in the output.");
    KIV_ENFORCE(*output->trackInfo(0) == *input, InvalidFormat,
                L"Extension's processor is not allowed to modify input picture track info.");
    return processor;
}

bool namesAMatrix(const PictureTrackInfo& track)
{
    // A failure to identify the colours counts as naming no matrix. The caller is composing the
    // text of another error, which an exception from here would replace.
    try {
        return Handler::identifyColorRec(track) != ColorRec::NotSet;
    } catch (const Exceptions::BaseException&) {
        return false;
    }
}

/// Pictures that no decoder reads, and the colour converters, which take their matrix from the source's colours or
/// else from its television standard.
std::wstring whyNoChain(const PictureTrackInfo& input, const PictureTrackInfo& target)
{
    // Asked first and final: a source that cannot be decoded is not blamed on its colours as well.
    if (Handler::isCompressed(input) && !PictureProcessingStrategy::isDecodable(input)) {
        const std::wstring reads = L" No decoder reads the source's pictures, whose coding is not read.";
        return input.m_unreadCoding
                   ? reads + L" They are " +
                         Utilities::Media::PictureEssenceCodingMapping::nameOfUnreadCoding(*input.m_unreadCoding) + L"."
                   : reads;
    }
    const ColorModel from = Handler::colorModel(input);
    const ColorModel to = Handler::colorModel(target);
    // A reason is given only if both colour models are known, they differ and the source names no
    // matrix. Otherwise the empty text leaves the caller's message as it is.
    if (from == to || from == COLORMODEL_UNKNOWN || to == COLORMODEL_UNKNOWN || namesAMatrix(input))
        return {};
    return KIV_TEXT(L" The source names no colour primaries or coding equations, and its raster is of no television "
                    L"standard: no matrix converts its "
                    << Kiv::Basic::enumToWString(from) << L" samples to " << Kiv::Basic::enumToWString(to)
                    << L". The input's overrides can name them (ColorPrimaries, CodingEquations).");
}

} // namespace

VideoProcessingChainInjector::VideoProcessingChainInjector(const MediaSessionInternal& session,
                                                           PictureTrackInfo_const_ptr targetFormat,
                                                           const Rational64& sourceDuration,
                                                           PictureProcessingSetup setup)
    : BaseSingleTrackChainInjector(session), m_targetFormat(std::move(targetFormat)), m_sourceDuration(sourceDuration),
      m_processingSetup(std::move(setup))
{
    // Tests the member because the parameter has been moved from. The other methods dereference it
    // without a further check.
    KIV_ENFORCE(m_targetFormat != nullptr, InvalidValue, L"Empty target PictureTrackInfo is not expected");
}

bool VideoProcessingChainInjector::computeTrackComplexity(const EssenceTrackInfo_const_ptr& input,
                                                          EssenceTrackInfo_const_ptr& output, int& complexity) const
{
    // Set before the tests, so that a refused track comes back unchanged with complexity 0.
    output = input;
    complexity = 0;
    const PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(input);
    if (!picture)
        return false;

    const PictureProcessingStrategy strategy(*picture, *m_targetFormat, m_processingSetup);
    if (!strategy.isValid())
        return false;
    // The last transform decides the output: with three transforms that is index 2. With none
    // there is no last index, and the output stays the input.
    if (strategy.transformsCount() != 0)
        output = strategy.transformTargetFormat(strategy.transformsCount() - 1);
    complexity = static_cast<int>(strategy.complexity());
    return true;
}

bool VideoProcessingChainInjector::handleTrack(const EssenceTrackInfo_const_ptr& track)
{
    const PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(track);
    if (!picture)
        return false;

    // The queue has to be filled before onInitialized, which places the waiting extensions by the
    // formats of its steps. If no chain can be found, this throws and the injector stays
    // uninitialized.
    createTranscodeSequence(*picture);
    onInitialized();
    return true;
}

void VideoProcessingChainInjector::createTranscodeSequence(const PictureTrackInfo& input)
{
    const PictureProcessingStrategy strategy(input, *m_targetFormat, m_processingSetup);
    // computeTrackComplexity answers the same case with false. Here the track has already been
    // handed over, so the failure is reported with both formats and, where one is found, the
    // cause.
    if (!strategy.isValid()) {
        KIV_THROW(InvalidFormat, L"Could not resolve transcode processing chain from '"
                                     << Handler::formatDescription(input) << L"' to '"
                                     << Handler::formatDescription(*m_targetFormat) << L"'."
                                     << whyNoChain(input, *m_targetFormat));
    }
    // An empty queue is a valid outcome: the track already suits the target, and only an extension
    // can still add a processor.
    if (strategy.transformsCount() == 0)
        return;

    VANTREL_LOG_INFO(L"Inserting transcode chain: ");
    VANTREL_LOG_INFO(L"Source format: " << Handler::formatDescription(input));
    bool compressed = Handler::isCompressed(input);
    for (std::size_t step = 0; step < strategy.transformsCount(); ++step) {
        const PictureTrackInfo_const_ptr target = strategy.transformTargetFormat(step);
        // The exchange yields the state of the step's input while storing that of its output. For
        // a compressed source that is decoded, scaled and encoded again, the flag passed on is
        // true, false, false: only a step from compressed to uncompressed counts as decoding.
        const bool wasCompressed = std::exchange(compressed, Handler::isCompressed(*target));
        appendTransform(strategy.transformFactory(step), target, wasCompressed && !compressed);
    }
}

void VideoProcessingChainInjector::appendTransform(std::shared_ptr<const IPictureTransformFactory> factory,
                                                   PictureTrackInfo_const_ptr target, bool decodes)
{
    VANTREL_LOG_INFO(L"->");
    // Through the reference, typeid names the concrete factory rather than the interface.
    const IPictureTransformFactory& factoryObject = *factory;
    VANTREL_LOG_INFO(L"Transform factory: " << boost::core::demangle(typeid(factoryObject).name()));
    VANTREL_LOG_INFO(L"Transform output format: " << Handler::formatDescription(*target));

    // The factory and the target are captured by value, since the strategy they came from is gone
    // by the time the processor is made. The captured `this` ties the entry to the life of the
    // injector.
    const auto create = [=, this](const PictureTrackInfo_const_ptr& input, const UpstreamControls& controls) {
        Processor_ptr processor = factory->createTransformProcessor(session(), L"", controls, input, target);
        if (decodes)
            limitDecoder(processor.get(), *input);
        KIV_ENFORCE(processor != nullptr, InvalidValue, L"System processor factory function returned empty processor.");
        return processor;
    };
    m_sequence.push_back({create, target});
}

/// The source may deliver the rest of a GOP beyond the end of the cut.
void VideoProcessingChainInjector::limitDecoder(Processors::Processor* processor, const PictureTrackInfo& input) const
{
    auto* decoder = dynamic_cast<Processors::BaseDecoder*>(processor);
    KIV_ENFORCE(decoder != nullptr, InvalidElement,
                L"Decoding processor implementation doesn't derive from BaseDecoder class.");
    // The limit is counted in edit units of the decoder's input: 10 seconds at an edit rate of 25
    // become 250. A duration of zero or less sets no limit.
    if (m_sourceDuration > 0)
        decoder->setDuration(Core::convertSecondsToUnits(m_sourceDuration, input.m_editRate));
}

Processor_ptr VideoProcessingChainInjector::createNextProcessor(const EssenceTrackInfo_const_ptr& track,
                                                                const UpstreamControls& controls)
{
    const PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(track);
    KIV_ENFORCE(picture != nullptr, InvalidValue,
                L"Input track info handler of current type is not supported by VideoProcessingChainInjector.");

    // Valid only while canCreateNextProcessor is true, as an empty list has no front. The entry is
    // removed after its processor has been made, so it stays in the queue if that throws.
    Processor_ptr processor = m_sequence.front().create(picture, controls);
    m_sequence.pop_front();
    return processor;
}

void VideoProcessingChainInjector::onInitialized()
{
    // The flag has to be set first, or insertExtension would put each extension back into the
    // pending list. They are placed in the order in which they came, and one that turns out to be
    // unsupported throws from here.
    m_initialized = true;
    for (auto& extension : std::exchange(m_pendingExtensions, {}))
        insertExtension(std::move(extension));
}

bool VideoProcessingChainInjector::extensionSupported(const IChainInjectorExtension& extension) const
{
    int complexity = 0;
    // With no steps in the queue the target format itself is put to the extension. That is also so
    // before the track is known, so the answer may change once there are steps.
    return m_sequence.empty() ? extension.inputSupported(m_targetFormat, complexity)
                              : cheapestStepFor(extension) != m_sequence.end();
}

void VideoProcessingChainInjector::insertExtension(std::unique_ptr<IChainInjectorExtension> extension)
{
    // Accepted without a check, because the steps that might support it are not known yet.
    if (!m_initialized) {
        m_pendingExtensions.push_back(std::move(extension));
        return;
    }
    KIV_ENFORCE(extensionSupported(*extension), InvalidValue, L"Passed chain injector's extension is not supported.");

    // Worked out before the extension is moved into the lambda below, which leaves the pointer
    // empty.
    const auto place = m_sequence.empty() ? m_sequence.end() : std::next(cheapestStepFor(*extension));
    // std::function needs a callable that can be copied, which a captured unique_ptr would
    // prevent. The shared pointer lets the queue entry own the extension.
    const auto create = [owned = std::shared_ptr(std::move(extension))](const PictureTrackInfo_const_ptr& input,
                                                                        const UpstreamControls& controls) {
        return createExtensionProcessor(*owned, input, controls);
    };
    // The null target keeps cheapestStepFor from choosing an extension as the place for another.
    // Inserting A and then B behind the same step S therefore gives S, B, A.
    m_sequence.insert(place, {create, nullptr});
}

/// The end when the extension takes the output of no step.
auto VideoProcessingChainInjector::cheapestStepFor(const IChainInjectorExtension& extension) const
    -> Sequence::const_iterator
{
    auto cheapest = m_sequence.end();
    int lowest = 0;
    for (auto step = m_sequence.begin(); step != m_sequence.end(); ++step) {
        int complexity = 0;
        if (!step->targetTrackInfo || !extension.inputSupported(step->targetTrackInfo, complexity))
            continue;
        // The first step that is supported counts whatever its rating, and after it only a
        // strictly lower one wins: ratings of 5, 3 and 3 choose the second step.
        if (cheapest == m_sequence.end() || complexity < lowest) {
            cheapest = step;
            lowest = complexity;
        }
    }
    return cheapest;
}

} // namespace Vantrel::ChainProcessing

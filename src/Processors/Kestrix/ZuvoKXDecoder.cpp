/*
 * Compressed picture units are turned into uncompressed frames by a transform driver that Impl
 * sets up and feeds. Construction picks the mapping and completes the output track with geometry
 * and levels taken from the input. After that, decode(), flush() and a refresh all reach the
 * driver under one mutex, while an abort goes past it. The factory offers target formats for
 * compressed tracks, except for codecs whose feature toggle is off.
 */
#include "Processors/Kestrix/ZuvoKXDecoder.h"

#include "DataFormats/KXDataFormatManager.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Kestrix/KestrixProcessorImpl.h"
#include "Utilities/FeatureRegistry.h"

#include <mutex>

namespace Vantrel::Processors {

namespace {

using Handler = PictureTrackInfoHandler;
using Utilities::isFeatureActive;
namespace Features = Utilities::Features;

/// Whether the codec of the track is given to Pellion by the feature toggles.
bool leftToPellion(const PictureTrackInfo& source)
{
    // Each toggle matters for its own codec alone: with KX_DV off, a DV source gives true and a
    // ProRes source still depends on KX_PRORES. A codec outside these four always gives false.
    return (!isFeatureActive(Features::KX_DV) && Handler::isDV(source)) ||
           (!isFeatureActive(Features::KX_JFIF) && Handler::isJFIF(source)) ||
           (!isFeatureActive(Features::KX_MPEG2) &&
            Handler::essenceEncodingFamily(source) == PICTUREESSENCEENCODINGFAMILY_MPEG_2) ||
           (!isFeatureActive(Features::KX_PRORES) && Handler::isProRes(source));
}

} // namespace

// Holds the driver together with the lock that guards it. decode(), flushDriver() and
// clearDriver() each take the mutex, which is not recursive, so none of them may call another.
class ZuvoKXDecoder::Impl final : public KestrixProcessorImpl {
public:
    Impl(ZuvoKXDecoder& owner, PictureTrackInfo_const_ptr input, PictureTrackInfo_const_ptr output)
        : KestrixProcessorImpl(owner, defaultPopWaitMs), m_owner(owner), m_inputTrackInfo(std::move(input)),
          m_outputTrackInfo(std::move(output))
    {
        // Calls back into createTransformDriverFactory(), so it must wait until the tracks are
        // stored. A missing mapping therefore throws out of the constructor.
        initialize();
    }

    PictureTrackInfo_const_ptr outputTrackInfo() const { return m_outputTrackInfo; }

    void decode(DataIO::ElementUnit&& unit)
    {
        // Held over both the set-up and the push, so that a refresh cannot clear the driver
        // between the two.
        const std::lock_guard lock(m_mutex);
        if (!isTransformDriverInitialized())
            initializeTransformDriver(m_owner.mostThreads());
        push(std::move(unit));
    }

    void flushDriver()
    {
        const std::lock_guard lock(m_mutex);
        flush();
    }

    void clearDriver()
    {
        const std::lock_guard lock(m_mutex);
        clear();
    }

private:
    // Asks for a mapping between exactly these two tracks, then builds the track that trackInfo()
    // reports. The filled track is stored last, after all its changes, because m_outputTrackInfo
    // gives const access.
    std::unique_ptr<IKXTransformDriverFactory> createTransformDriverFactory() override
    {
        KIV_ENFORCE(m_inputTrackInfo, InvalidFormat, L"Invalid input picture track info handler.");
        KIV_ENFORCE(m_outputTrackInfo, InvalidFormat, L"Invalid desired output picture track info handler.");
        KXPictureMapping_ptr mapping =
            KXDataFormatManager::instance().createDecodeMapping(*m_inputTrackInfo, *m_outputTrackInfo);
        KIV_ENFORCE(mapping, OperationNotAllowed, L"Could not create valid decode mapping.");

        const PictureTrackInfo_ptr filled = mapping->filledTargetTrackInfo();
        // The mapping knows the formats, while the active area, geometry boxes, line map and color
        // levels are worked out from the input track. Without these calls the output would keep
        // whatever the mapping filled in.
        Handler::transformActiveAreaRectangle(*m_inputTrackInfo, *filled);
        Handler::transformGeometryBoxes(*m_inputTrackInfo, *filled, true);
        Handler::transformVideoLineMap(*m_inputTrackInfo, *filled);
        Handler::transformColorLevels(*m_inputTrackInfo, *filled);
        filled->m_boundedEditUnitSize = 0;
        m_outputTrackInfo = filled;
        return mapping;
    }

    const wchar_t* role() const override { return L"picture decoder"; }

    // Decoding also stops once the owner has finished, whereas the encoders here stop for an abort
    // alone.
    bool continueProcessing() const override { return !m_owner.isAborted() && !m_owner.finished(); }

    void writeFrameOut(DataIO::Chain&& chain, const DataIO::ElementUnit::Metadata& metadata) override
    {
        m_owner.writeSingleUncompressedFrame(DataIO::ElementUnit(std::move(chain), metadata));
    }

    ZuvoKXDecoder& m_owner;
    const PictureTrackInfo_const_ptr m_inputTrackInfo;
    // Starts as the requested output and is replaced during construction, which is why it is not
    // const like the input.
    PictureTrackInfo_const_ptr m_outputTrackInfo;
    /// A refresh clears the driver from another thread.
    std::mutex m_mutex;
};

namespace {

PictureTrackInfo_const_ptr requireInput(PictureTrackInfo_const_ptr input)
{
    KIV_ENFORCE(input, InvalidValue, L"Empty input picture track info handler is not expected.");
    return input;
}

} // namespace

// The base is initialised first, so a null input throws InvalidValue before Impl exists. A null
// output gets as far as createTransformDriverFactory() and throws InvalidFormat.
ZuvoKXDecoder::ZuvoKXDecoder(const MediaSessionInternal& session, const wchar_t* name, PictureTrackInfo_const_ptr input,
                             PictureTrackInfo_const_ptr output)
    : BaseDecoder(session, requireInput(input)), VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(*this, input, std::move(output)))
{
}

ZuvoKXDecoder::~ZuvoKXDecoder() = default;

EssenceTrackInfo_const_ptr ZuvoKXDecoder::trackInfo() const
{
    return m_impl->outputTrackInfo();
}

void ZuvoKXDecoder::setMaxThreadsCount(std::uint32_t count)
{
    m_impl->setMaxThreadsCount(count);
}

std::uint32_t ZuvoKXDecoder::maxThreadsCount() const
{
    return m_impl->maxThreadsCount();
}

void ZuvoKXDecoder::setNumWorkers(std::uint32_t count)
{
    m_impl->setNumWorkers(count);
}

std::uint32_t ZuvoKXDecoder::numWorkers() const
{
    return m_impl->numWorkers();
}

// Takes no lock here, because a decode() waiting on the driver holds the mutex, and an abort that
// waited for it could not release that thread.
bool ZuvoKXDecoder::attemptToAbort()
{
    BaseDecoder::attemptToAbort();
    m_impl->abandon();
    return true;
}

// The driver drops its old frames before the base hears of the new track. Impl keeps its input
// track, mapping and output track, so trackInfo() does not change.
void ZuvoKXDecoder::notifyRefresh(EssenceTrackInfo_const_ptr newInputTrackInfo)
{
    m_impl->clearDriver();
    BaseDecoder::notifyRefresh(std::move(newInputTrackInfo));
}

void ZuvoKXDecoder::decode(DataIO::ElementUnit&& unit)
{
    m_impl->decode(std::move(unit));
}

void ZuvoKXDecoder::flush()
{
    m_impl->flushDriver();
}

// Always empty: this factory answers from the compressed side, through targetCapabilities().
std::list<PictureTrackInfo_ptr> ZuvoKXDecoderFactory::sourceCapabilities(const PictureTrackInfo&) const
{
    return {};
}

// The goal is ignored, so the caller gets all the formats that the query finds and has to choose
// among them. Uncompressed input gives an empty list.
std::list<PictureTrackInfo_ptr> ZuvoKXDecoderFactory::targetCapabilities(const PictureTrackInfo& input,
                                                                         const PictureTrackInfo*) const
{
    if (leftToPellion(input) || !Handler::isCompressed(input))
        return {};
    return KXDataFormatManager::instance().queryDecodeTargetCapabilities(input);
}

Processor_ptr ZuvoKXDecoderFactory::createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                             const UpstreamControls&, PictureTrackInfo_const_ptr input,
                                                             PictureTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoKXDecoderFactory created ZuvoKXDecoder.");
    const std::wstring processorName = std::wstring(name) + L"_ZuvoKXDecoder";
    return std::make_shared<ZuvoKXDecoder>(session, processorName.c_str(), std::move(input), std::move(output));
}

// Does not look at the toggles, so it also answers for a codec that targetCapabilities() turns
// down.
PictureTrackInfo_ptr ZuvoKXDecoderFactory::nativeCompressedFormat(const PictureTrackInfo& compressed) const
{
    return KXDataFormatManager::instance().queryNativeCompressedTrackInfo(compressed);
}

} // namespace Vantrel::Processors

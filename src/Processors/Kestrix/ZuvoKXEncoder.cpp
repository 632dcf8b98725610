/*
 * Uncompressed pictures are pushed into a transform driver, and the coded frames it yields are
 * written out through the owner. Impl chooses the mapping from source, target and label at
 * construction, then corrects the filled target track that trackInfo() reports. A mutex keeps
 * encoding, flushing and clearing apart, since a refresh can arrive on another thread, and an
 * abort bypasses it. The factory works from the compressed output back to the sources it can be
 * made from, and hands its label to each encoder it builds.
 */
#include "Processors/Kestrix/ZuvoKXEncoder.h"

#include "DataFormats/KXDataFormatManager.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Kestrix/KestrixProcessorImpl.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/Media/AVCIntraUtils.h"

#include <mutex>

namespace Vantrel::Processors {

namespace {

using Handler = PictureTrackInfoHandler;
using Utilities::isFeatureActive;
namespace Features = Utilities::Features;

/// The threads of one worker: encoders are the slowest step of a chain.
constexpr std::uint32_t encoderThreadsPerWorker = 8;

// True for the 50 and 100 classes of AVC-Intra and XAVC Intra alone. Any other encoding, including
// other kinds of AVC, falls to the default and is not touched by the KX_AVC_RP2027 toggle.
bool isRP2027(const PictureTrackInfo& target)
{
    switch (target.m_pictureEssenceEncoding) {
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50:
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100:
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50:
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100: return true;
    default: return false;
    }
}

/// Whether the codec of the target is given to Pellion, or switched off, by the feature toggles.
bool refusedByToggles(const PictureTrackInfo& target)
{
    // One matching line is enough to refuse. With KX_AVC_RP2027 off, an AVC_INTRA_100 target is
    // refused whatever the other toggles say; with it on, that line is false and the others
    // decide.
    return (!isFeatureActive(Features::KX_AVC_RP2027) && isRP2027(target)) ||
           (!isFeatureActive(Features::KX_DV) && Handler::isDV(target)) ||
           (!isFeatureActive(Features::KX_MPEG2) && Handler::isMPEG2(target)) ||
           (!isFeatureActive(Features::KX_JFIF) && Handler::isJFIF(target)) ||
           (!isFeatureActive(Features::KX_PRORES) && Handler::isProRes(target));
}

} // namespace

// Owns the driver's state and its lock. encode(), flushDriver() and clearDriver() each lock the
// same non-recursive mutex, so they must not be called from one another.
class ZuvoKXEncoder::Impl final : public KestrixProcessorImpl {
public:
    Impl(ZuvoKXEncoder& owner, PictureTrackInfo_const_ptr source, PictureTrackInfo_const_ptr target, std::wstring label)
        : KestrixProcessorImpl(owner, defaultPopWaitMs), m_owner(owner), m_sourcePictureTrackInfo(std::move(source)),
          m_targetPictureTrackInfo(std::move(target)), m_targetLabel(std::move(label))
    {
        // A starting value, set before the caller can reach the object; a later
        // ZuvoKXEncoder::setMaxThreadsCount() goes to the same setter.
        setMaxThreadsCount(encoderThreadsPerWorker);
        // Needs the tracks and the label in place, because it leads to
        // createTransformDriverFactory(). This is where an impossible pair of formats makes
        // construction fail.
        initialize();
    }

    PictureTrackInfo_const_ptr targetTrackInfo() const { return m_targetPictureTrackInfo; }

    void encode(DataIO::ElementUnit&& unit)
    {
        // Covers set-up, check and push as one step, so a clear from a refresh falls wholly before
        // or wholly after a unit.
        const std::lock_guard lock(m_mutex);
        if (!isTransformDriverInitialized())
            initializeTransformDriver(m_owner.mostThreads());
        // A unit refused here throws with nothing pushed, and the lock guard releases the mutex on
        // the way out.
        DataIO::requireNoPosTableOffset(unit, L"ZuvoKXEncoder");
        push(std::move(unit));
    }

    bool flushDriver()
    {
        const std::lock_guard lock(m_mutex);
        return flushOneFrame();
    }

    void clearDriver()
    {
        const std::lock_guard lock(m_mutex);
        clear();
    }

private:
    // The requested target and the label select the mapping; the mapping's own filled track then
    // takes the place of the request. Null tracks throw InvalidFormat before they are
    // dereferenced.
    std::unique_ptr<IKXTransformDriverFactory> createTransformDriverFactory() override
    {
        KIV_ENFORCE(m_sourcePictureTrackInfo, InvalidFormat, L"Invalid input picture track info handler.");
        KIV_ENFORCE(m_targetPictureTrackInfo, InvalidFormat, L"Invalid desired output picture track info handler.");
        KXPictureMapping_ptr mapping = KXDataFormatManager::instance().createEncodeMapping(
            *m_sourcePictureTrackInfo, *m_targetPictureTrackInfo, m_targetLabel);
        KIV_ENFORCE(mapping, OperationNotAllowed, L"Could not create valid encode mapping.");

        const PictureTrackInfo_ptr filled = mapping->filledTargetTrackInfo();
        // These values depend on the source picture, so they are worked out from the source track
        // and written over the filled target.
        Handler::transformActiveAreaRectangle(*m_sourcePictureTrackInfo, *filled);
        Handler::transformGeometryBoxes(*m_sourcePictureTrackInfo, *filled, true);
        Handler::transformColorLevels(*m_sourcePictureTrackInfo, *filled);
        // For these profiles the edit unit size and the maximum bit rate follow from the label and
        // the filled track, so they are computed after the mapping has filled it. Other targets
        // keep the mapping's values.
        if (Utilities::AVCIntraUtils::isXAVC4KIntraProfile(*filled, m_targetLabel)) {
            filled->m_boundedEditUnitSize =
                Utilities::AVCIntraUtils::computeBoundedEditUnitSize(*filled, m_targetLabel);
            filled->m_maxBitRate =
                Utilities::AVCIntraUtils::xavc4KIntraProfileMaxBitRate(filled->m_editRate, m_targetLabel);
        }
        // Stored after the last change, as the member gives const access from then on.
        m_targetPictureTrackInfo = filled;
        return mapping;
    }

    const wchar_t* role() const override { return L"picture encoder"; }

    // Looks at an abort alone, so coded frames still in the driver can be written while the
    // encoder is being flushed.
    bool continueProcessing() const override { return !m_owner.isAborted(); }

    void writeFrameOut(DataIO::Chain&& chain, const DataIO::ElementUnit::Metadata& metadata) override
    {
        m_owner.writeSingleCompressedFrame(DataIO::ElementUnit(std::move(chain), metadata));
    }

    // A plain reference is enough, because the owner holds this Impl in a unique_ptr and so
    // outlives it.
    ZuvoKXEncoder& m_owner;
    const PictureTrackInfo_const_ptr m_sourcePictureTrackInfo;
    PictureTrackInfo_const_ptr m_targetPictureTrackInfo;
    const std::wstring m_targetLabel;
    /// A refresh clears the driver from another thread.
    std::mutex m_mutex;
};

namespace {

// Hands the pointer through, so a null target throws InvalidValue inside the initialiser list,
// before Impl sees it.
PictureTrackInfo_const_ptr requireTarget(PictureTrackInfo_const_ptr target)
{
    KIV_ENFORCE(target, InvalidValue, L"Empty target picture track info handler is not expected.");
    return target;
}

} // namespace

// The input is used twice and therefore copied, while the target is used once and moved. The base
// is complete by the time Impl receives *this.
ZuvoKXEncoder::ZuvoKXEncoder(const MediaSessionInternal& session, const wchar_t* name, PictureTrackInfo_const_ptr input,
                             PictureTrackInfo_const_ptr target, const std::wstring& label)
    : BaseEncoder(session, input), VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(*this, input, requireTarget(std::move(target)), label))
{
}

// Has to stand where Impl is complete, since deleting m_impl needs the full type.
ZuvoKXEncoder::~ZuvoKXEncoder() = default;

EssenceTrackInfo_const_ptr ZuvoKXEncoder::trackInfo() const
{
    return m_impl->targetTrackInfo();
}

void ZuvoKXEncoder::setMaxThreadsCount(std::uint32_t count)
{
    m_impl->setMaxThreadsCount(count);
}

std::uint32_t ZuvoKXEncoder::maxThreadsCount() const
{
    return m_impl->maxThreadsCount();
}

void ZuvoKXEncoder::setNumWorkers(std::uint32_t count)
{
    m_impl->setNumWorkers(count);
}

std::uint32_t ZuvoKXEncoder::numWorkers() const
{
    return m_impl->numWorkers();
}

// Leaves the mutex alone, because an encode() waiting on the driver holds it and is the very call
// that abandon() has to free.
bool ZuvoKXEncoder::attemptToAbort()
{
    BaseEncoder::attemptToAbort();
    m_impl->abandon();
    return true;
}

// Old pictures leave the driver before the new track is announced. The mapping and the target
// track stay as they were at construction.
void ZuvoKXEncoder::notifyRefresh(EssenceTrackInfo_const_ptr newInputTrackInfo)
{
    m_impl->clearDriver();
    CodecProcessor::notifyRefresh(std::move(newInputTrackInfo));
}

void ZuvoKXEncoder::encode(DataIO::ElementUnit&& unit)
{
    m_impl->encode(std::move(unit));
}

// Makes one flushOneFrame() call and passes on its result; there is no loop here, so repeating it
// is up to the caller.
bool ZuvoKXEncoder::flush()
{
    return m_impl->flushDriver();
}

// The label has to be copied by hand: without it the clone would query and encode with an empty
// label. The caller owns the returned object.
ChainProcessing::IPictureTransformFactory* ZuvoKXEncoderFactory::clone() const
{
    auto* copy = new ZuvoKXEncoderFactory;
    copy->m_targetLabel = m_targetLabel;
    return copy;
}

// Takes the compressed track as the wanted output and lists what it can be encoded from under the
// current label, so setTargetLabel() has to come before this query to count.
std::list<PictureTrackInfo_ptr> ZuvoKXEncoderFactory::sourceCapabilities(const PictureTrackInfo& output) const
{
    if (refusedByToggles(output) || !Handler::isCompressed(output))
        return {};
    return KXDataFormatManager::instance().queryEncodeSourceCapabilities(output, m_targetLabel);
}

// Always empty, since an uncompressed input alone does not say which codec is wanted.
std::list<PictureTrackInfo_ptr> ZuvoKXEncoderFactory::targetCapabilities(const PictureTrackInfo&,
                                                                         const PictureTrackInfo*) const
{
    return {};
}

Processor_ptr ZuvoKXEncoderFactory::createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                             const UpstreamControls&, PictureTrackInfo_const_ptr input,
                                                             PictureTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoKXEncoderFactory creating ZuvoKXEncoder.");
    const std::wstring processorName = std::wstring(name) + L"_ZuvoKXEncoder";
    // The label travels with the encoder, so its mapping is looked up under the same label as the
    // query in sourceCapabilities().
    return std::make_shared<ZuvoKXEncoder>(session, processorName.c_str(), std::move(input), std::move(output),
                                           m_targetLabel);
}

PictureTrackInfo_ptr ZuvoKXEncoderFactory::nativeCompressedFormat(const PictureTrackInfo& compressed) const
{
    return KXDataFormatManager::instance().queryNativeCompressedTrackInfo(compressed);
}

} // namespace Vantrel::Processors

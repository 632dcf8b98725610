/*
 * PCM units go in and coded MPEG audio or AAC frames come out, by way of a transform driver run by
 * the base class of Impl. Building the encoder fixes the mapping and replaces the requested target
 * with the track that the mapping filled in, which trackInfo() then reports. Each unit passes from
 * encode() to Impl, which sets up the driver on the first one, and coded frames come back through
 * writeFrameOut() to the owner. The factory uses one target label both to answer capability
 * queries and to build encoders.
 */
#include "Processors/Kestrix/ZuvoKXAudioEncoder.h"

#include "ChainProcessing/Strategies/SoundProcessingStrategy.h"
#include "DataFormats/KXAudioDataFormatManager.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/Kestrix/KestrixProcessorImpl.h"

#include <numeric>

namespace Vantrel::Processors {

namespace {

/// The delay of the AAC encoder, which a reader skips by the position offset of the first frame.
constexpr std::uint64_t aacPrimingSamples = 1024;

} // namespace

// Computes -(samples / rate) in seconds, dividing by the common divisor before multiplying so that
// the numbers stay small. 1024 samples at 48000/1 share the divisor 128 and give -8/375; at
// 48000/1001 they give -8008/375. The result is in lowest terms as long as samplingRate is.
Rational64 primingOffset(std::uint64_t samples, const MXF::SDK::Templates::Rational<int>& samplingRate)
{
    // Signed before the negation below, because negating an unsigned count would wrap round to a
    // huge positive number.
    const std::int64_t count = static_cast<std::int64_t>(samples);
    const std::int64_t rateNumerator = samplingRate.numerator();
    const std::int64_t divisor = std::gcd(count, rateNumerator);
    // The gcd is 0 when both numbers are 0, so this test has to come before the divisions. No
    // samples give 0/1.
    if (count == 0 || divisor == 0)
        return Rational64(0, 1);
    std::int64_t numerator = -(count / divisor) * samplingRate.denominator();
    std::int64_t denominator = rateNumerator / divisor;
    // The gcd is never negative, so a negative rate numerator ends up in the denominator. Flipping
    // both signs keeps the value.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return Rational64(numerator, denominator);
}

class ZuvoKXAudioEncoder::Impl final : public KestrixProcessorImpl {
public:
    Impl(ZuvoKXAudioEncoder& owner, SoundTrackInfo_const_ptr source, SoundTrackInfo_const_ptr target,
         std::wstring label)
        : KestrixProcessorImpl(owner, defaultPopWaitMs), m_owner(owner), m_sourceSoundTrackInfo(std::move(source)),
          m_targetSoundTrackInfo(std::move(target)), m_targetLabel(std::move(label))
    {
        // Has to run here and not in the base constructor: it reaches
        // createTransformDriverFactory(), which is virtual and reads the members set just above.
        initialize();
    }

    SoundTrackInfo_const_ptr targetTrackInfo() const { return m_targetSoundTrackInfo; }

    void encode(DataIO::ElementUnit&& unit)
    {
        if (!isTransformDriverInitialized())
            initializeTransformDriver();
        // Comes before the push, so a refused unit never reaches the driver, although the driver
        // may already have been set up for it.
        DataIO::requireNoPosTableOffset(unit, L"ZuvoKXAudioEncoder");
        push(std::move(unit));
    }

private:
    // Both tracks are dereferenced for the mapping, so they are checked first. The mapping is
    // itself the driver factory that is returned.
    std::unique_ptr<IKXTransformDriverFactory> createTransformDriverFactory() override
    {
        KIV_ENFORCE(m_sourceSoundTrackInfo, InvalidFormat, L"Invalid input sound track info handler.");
        KIV_ENFORCE(m_targetSoundTrackInfo, InvalidFormat, L"Invalid desired output sound track info handler.");
        KXSoundMapping_ptr mapping = KXAudioDataFormatManager::instance()->createEncodeMapping(
            *m_sourceSoundTrackInfo, *m_targetSoundTrackInfo, m_targetLabel);
        KIV_ENFORCE(mapping, OperationNotAllowed, L"Could not create valid encode mapping.");
        // The request has served its purpose once the mapping exists. From here on the filled
        // track gives trackInfo() its answer and writeFrameOut() its codec and sampling rate.
        m_targetSoundTrackInfo = mapping->filledTargetTrackInfo();
        return mapping;
    }

    const wchar_t* role() const override { return L"sound encoder"; }

    bool continueProcessing() const override { return !m_owner.isAborted(); }

    void writeFrameOut(DataIO::Chain&& chain, const DataIO::ElementUnit::Metadata& metadata) override
    {
        DataIO::ElementUnit::Metadata written = metadata;
        // The exchange yields true for the first frame alone, so later frames keep their metadata
        // as it came. An AAC track at 48000/1 starts with an offset of -8/375 seconds; other
        // codecs get none.
        if (std::exchange(m_firstFrame, false) && SoundTrackInfoHandler::isMPEGAACAudio(*m_targetSoundTrackInfo))
            written.m_posTableOffsetInSeconds =
                primingOffset(m_primingSamples, m_targetSoundTrackInfo->m_audioSamplingRate);
        m_owner.writeSingleCompressedFrame(DataIO::ElementUnit(std::move(chain), written));
    }

    ZuvoKXAudioEncoder& m_owner;
    const SoundTrackInfo_const_ptr m_sourceSoundTrackInfo;
    SoundTrackInfo_const_ptr m_targetSoundTrackInfo;
    const std::wstring m_targetLabel;
    // Nothing sets this back to true, so one Impl marks at most one frame, even across a flush.
    bool m_firstFrame = true;
    const std::uint64_t m_primingSamples = aacPrimingSamples;
};

namespace {

// Returns its argument so that the check fits into an initialiser list and runs before Impl is
// built.
SoundTrackInfo_const_ptr requireTarget(SoundTrackInfo_const_ptr target)
{
    KIV_ENFORCE(target, InvalidValue, L"Empty target sound track info handler is not expected.");
    return target;
}

} // namespace

// The input is copied to the base and again to Impl; moving it the first time would leave Impl
// with null. Impl receives *this while the encoder is still being built, when its bases are
// complete but m_impl is not yet set.
ZuvoKXAudioEncoder::ZuvoKXAudioEncoder(const MediaSessionInternal& session, const wchar_t* name,
                                       SoundTrackInfo_const_ptr input, SoundTrackInfo_const_ptr target,
                                       const std::wstring& label)
    : BaseEncoder(session, input), VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(*this, input, requireTarget(std::move(target)), label))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
ZuvoKXAudioEncoder::~ZuvoKXAudioEncoder() = default;

EssenceTrackInfo_const_ptr ZuvoKXAudioEncoder::trackInfo() const
{
    return m_impl->targetTrackInfo();
}

void ZuvoKXAudioEncoder::setMaxThreadsCount(std::uint32_t count)
{
    m_impl->setMaxThreadsCount(count);
}

std::uint32_t ZuvoKXAudioEncoder::maxThreadsCount() const
{
    return m_impl->maxThreadsCount();
}

void ZuvoKXAudioEncoder::setNumWorkers(std::uint32_t count)
{
    m_impl->setNumWorkers(count);
}

std::uint32_t ZuvoKXAudioEncoder::numWorkers() const
{
    return m_impl->numWorkers();
}

void ZuvoKXAudioEncoder::encode(DataIO::ElementUnit&& unit)
{
    m_impl->encode(std::move(unit));
}

bool ZuvoKXAudioEncoder::flush()
{
    return m_impl->flushOneFrame();
}

ChainProcessing::ISoundTransformFactory* ZuvoKXAudioEncoderFactory::clone() const
{
    auto* copy = new ZuvoKXAudioEncoderFactory;
    copy->m_targetLabel = m_targetLabel;
    return copy;
}

std::list<SoundTrackInfo_ptr> ZuvoKXAudioEncoderFactory::capabilities(const SoundTrackInfo& input,
                                                                      const SoundTrackInfo* goal) const
{
    if (!goal || !SoundTrackInfoHandler::isCompressed(*goal))
        return {};
    // The question is asked backwards: which sources can be encoded to the goal. The input must be
    // at distance 0 from one of them, so a source that would first need a conversion gets an empty
    // list.
    for (const SoundTrackInfo_ptr& accepted :
         KXAudioDataFormatManager::instance()->queryEncodeSourceCapabilities(*goal, m_targetLabel)) {
        if (ChainProcessing::SoundProcessingStrategy::formatsDistance(input, *accepted) == 0)
            return {goal->clone()};
    }
    return {};
}

Processor_ptr ZuvoKXAudioEncoderFactory::createTransformProcessor(const MediaSessionInternal& session,
                                                                  const wchar_t* name, const UpstreamControls&,
                                                                  SoundTrackInfo_const_ptr input,
                                                                  SoundTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoKXAudioEncoderFactory created ZuvoKXAudioEncoder.");
    const std::wstring processorName = std::wstring(name) + L"_ZuvoKXAudioEncoder";
    // Passes on the label that capabilities() queried with, so that the mapping is looked up under
    // the same one.
    return std::make_shared<ZuvoKXAudioEncoder>(session, processorName.c_str(), std::move(input), std::move(output),
                                                m_targetLabel);
}

} // namespace Vantrel::Processors

/*
 * Puts one pipeline behind two asynchronous interfaces, the transform driver and the GOP closer.
 * The calls they share go through a common template to the pipeline, which exists only after
 * `InitWithBufferProvider` or `Configure` has succeeded in `start`. Until then pushes, pops and
 * flushes are not available and the status shows the error. The closer adds one thing of its own,
 * the origin, which it reports beside the pipeline's status.
 */
#include "platform/Codecs/Kestrix/DriverComponents.h"

#include "platform/Codecs/Kestrix/Keys.h"
#include "platform/Codecs/Kestrix/Pipeline.h"
#include "platform/Codecs/Picture/GopCloser.h"
#include "platform/Machine/Cpus.h"

#include <algorithm>
#include <optional>

namespace codecs {
namespace {

unsigned usableThreads(std::uint64_t wanted)
{
    // The clamp works on 64 bits before the cast, so a request for 2^32 gives the CPU count
    // instead of being cut to 0; a request for 0 gives 1.
    return static_cast<unsigned>(std::clamp<std::uint64_t>(wanted, 1, Machine::usableCpuCount()));
}

/// The operations that both interfaces hand on to a pipeline, once `start` has made it.
template <class Interface>
class PipelineComponent : public Jovix::Uzo::Implements<Interface> {
public:
    std::uint64_t GetAsyncStatus(std::uint64_t waitMs, std::uint64_t mask) override
    {
        // Before `start` this answers at once, whatever the mask, so nobody waits for a pipeline
        // that does not exist.
        return m_pipeline ? m_pipeline->waitForStatus(waitMs, mask) : Interface::Error;
    }

    UzoResult PushFrame(ConstNIBPtr<IKXBuffer> buffer, UnitBoundary boundary) override
    {
        return m_pipeline ? m_pipeline->push(std::move(buffer), boundary) : KXResult_NotAvailable;
    }

    UzoResult PopFrame(NIBPtr<IKXMemoryBuffer>& buffer) override
    {
        return m_pipeline ? m_pipeline->pop(buffer) : KXResult_NotAvailable;
    }

    UzoResult Flush() override { return m_pipeline ? m_pipeline->flush() : KXResult_NotAvailable; }
    std::string GetErrorText() const override { return m_pipeline ? m_pipeline->errorText() : "Not initialised."; }

    void Discard() override
    {
        if (m_pipeline)
            m_pipeline->discard();
    }

    // The caller keeps it from coming while `start` makes the pipeline.
    void Abandon() override
    {
        if (m_pipeline)
            m_pipeline->abandon();
    }

protected:
    UzoResult start(TransformPlan plan, unsigned threads, NIBPtr<IKXBufferProvider> provider)
    {
        // A second start is refused, because `emplace` would destroy the running pipeline with all
        // that it holds.
        if (!provider || m_pipeline)
            return UzoResult_InvalidArgument;
        // The interfaces number their states differently: `AcceptsInput` is 0x4 for the driver and
        // 0x2 for the closer.
        const StatusBits bits{Interface::OutputReady, Interface::AcceptsInput, Interface::Starved, Interface::FlushDone,
                              Interface::Error};
        m_pipeline.emplace(std::move(plan), threads, bits, std::move(provider));
        return UzoResult_OK;
    }

private:
    std::optional<Pipeline> m_pipeline;
};

class TransformDriver : public PipelineComponent<IKXTransformDriverSB> {
public:
    TransformDriver(TransformPlan plan, unsigned threads) : m_plan(std::move(plan)), m_threads(threads) {}

    UzoResult InitWithBufferProvider(NIBPtr<IKXBufferProvider> provider) override
    {
        // Passes a copy of the plan, so a call refused for a null provider can be repeated.
        return start(m_plan, m_threads, std::move(provider));
    }

private:
    const TransformPlan m_plan;
    const unsigned m_threads;
};

class GopCloserComponent : public PipelineComponent<IGOPCloser> {
public:
    UzoResult Configure(NIBPtr<IKXBufferProvider> provider, const IKXNode& configuration) override
    {
        const auto startPoint = configuration.Find<std::uint64_t>(ccon_desired_start_point);
        if (!startPoint)
            return UzoResult_InvalidArgument;
        const unsigned threads = usableThreads(configuration.Find<std::uint64_t>(ccon_thread_count).value_or(1));
        const UzoResult result = start(planGopClosing(), threads, std::move(provider));
        // Set only after success, so a refused `Configure` neither announces an origin nor
        // replaces one still waiting.
        if (result == UzoResult_OK)
            m_unreportedOrigin = startPoint;
        return result;
    }

    std::uint64_t GetAsyncStatus(std::uint64_t waitMs, std::uint64_t mask) override
    {
        // The pipeline knows nothing of `AuxReady`. While the origin waits, a mask of 0x11 makes
        // the wait 0; a mask of 0x01 waits as usual, but the result still carries 0x10.
        const std::uint64_t aux = m_unreportedOrigin ? std::uint64_t{AuxReady} : 0;
        return aux | PipelineComponent::GetAsyncStatus((mask & aux) != 0 ? 0 : waitMs, mask);
    }

    UzoResult PopAux(IKXNode& aux) override
    {
        constexpr std::uint64_t avcStream = 1;
        if (!m_unreportedOrigin)
            return KXResult_NotAvailable;
        aux.SetField(caux_stream_type, avcStream);
        // The exchange empties the field, so the origin is given once and `AuxReady` goes out.
        aux.SetField(caux_origin, *std::exchange(m_unreportedOrigin, std::nullopt));
        return UzoResult_OK;
    }

private:
    std::optional<std::uint64_t> m_unreportedOrigin;
};

} // namespace

NIBPtr<IKXTransformDriverSB> createTransformDriver(TransformPlan plan, const IKXNode* threads)
{
    const auto count = [threads](std::uint32_t key, std::uint32_t absent) -> std::uint64_t {
        return threads ? threads->Find<std::uint32_t>(key).value_or(absent) : absent;
    };
    std::uint64_t wanted = count(dalc_threads_per_worker, 1) * count(dalc_workers, 1);
    // With 4 threads for each of 3 workers and a bound of 8, a history-free plan gets 8 threads
    // and any other keeps 12, both then limited by the CPUs.
    if (const std::uint64_t most = count(dalc_most_threads_alike, 0); most != 0 && plan.historyFree)
        wanted = std::min(wanted, most);
    return Jovix::Uzo::makeComponent<TransformDriver>(std::move(plan), usableThreads(wanted));
}

NIBPtr<IGOPCloser> createGopCloser()
{
    return Jovix::Uzo::makeComponent<GopCloserComponent>();
}

} // namespace codecs

#pragma once

#include "DataFormats/KXDataFormatMapping.h"
#include "DataIO/ElementUnit.h"

#include <Vantrel/VantrelObject.h>

#include <atomic>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace Vantrel::Processors {

class VantrelKXBufferProvider;

/// What every processor that works through a Kestrix transform driver has in common. It sets the driver up, pushes
/// the slices of each unit into it, hands every finished frame back with the metadata of its unit, and drains it.
///
/// A unit pushed hands on at most one frame, and more only where the driver needs room, and a drain can go a frame at
/// a time: a chain pauses a processor's thread between its iterations once the processors downstream are preloaded,
/// and what these queue until their output is connected is little.
///
/// The driver works on threads of its own; this core is called by one thread at a time, but for `abandon`. No wait for
/// the driver is longer than the pop wait, and a driver that gives no news within it fails the processor with its
/// status.
class KestrixProcessorImpl {
public:
    /// The processors pass their own pop wait.
    static constexpr std::uint64_t defaultPopWaitMs = 30'000;

    KestrixProcessorImpl(const VantrelObject& owner, std::uint64_t popWaitMs);
    virtual ~KestrixProcessorImpl();

    // They count from the set-up of the driver on, so they must be set before the first unit.
    void setMaxThreadsCount(std::uint32_t count) { m_maxThreadsCount = count; }
    std::uint32_t maxThreadsCount() const { return m_maxThreadsCount; }
    void setNumWorkers(std::uint32_t count) { m_numWorkers = count; }
    std::uint32_t numWorkers() const { return m_numWorkers; }

    /// Chooses the mapping. A concrete processor calls it last in its constructor.
    void initialize();
    /// Once, before the first unit. `mostThreads`, unless 0, bounds the threads of all workers together where every
    /// lane of the driver codes alike, so that what the driver makes is the same.
    void initializeTransformDriver(std::uint32_t mostThreads = 0);
    bool isTransformDriverInitialized() const { return !m_transformDriver.isNull(); }

    /// Pushes the unit and passes on what the driver finishes meanwhile.
    void push(DataIO::ElementUnit&& unit);
    /// At the end of the input: passes on every frame that the driver still holds.
    void flush();
    /// The same, a frame at a time: passes on at most one frame, and answers false once the driver holds none or the
    /// processor needs no more.
    bool flushOneFrame();
    /// After a refresh of the input: throws away every frame that the driver still holds.
    void clear();
    /// For an abort, on any thread, once `continueProcessing` answers false: ends the driver's work and any wait for
    /// it, so that the processor's thread returns once each of the driver's workers has finished its unit in hand.
    void abandon();

    std::uint64_t sentFramesCount() const { return m_sentFramesCount; }

protected:
    virtual std::unique_ptr<IKXTransformDriverFactory> createTransformDriverFactory() = 0;
    /// What the processor is to the host, as "picture decoder", for its failures.
    virtual const wchar_t* role() const { return L"codec"; }
    /// False once the processor is aborted or has all it must produce.
    virtual bool continueProcessing() const = 0;
    virtual void writeFrameOut(DataIO::Chain&& chain, const DataIO::ElementUnit::Metadata& metadata) = 0;

private:
    /// `served` tells whether a frame of this unit has been handed on.
    void pushSlice(DataIO::Slice slice, codecs::UnitBoundary boundary, bool& served);
    void popOneFrame(bool discard);
    void doFlush(bool discard);
    bool flushStep(bool discard);

    std::uint64_t status() { return m_transformDriver->GetAsyncStatus(0, 0); }
    std::wstring name() const;
    [[noreturn]] void failOnDriverError(std::uint64_t status) const;

    /// Keeps `abandon` from another thread away while the driver is made; the processor's thread alone changes it.
    std::mutex m_driverMutex;
    NIBPtr<codecs::IKXTransformDriverSB> m_transformDriver;
    NIBPtr<VantrelKXBufferProvider> m_bufferProvider;
    std::uint32_t m_maxThreadsCount = 2;
    std::uint32_t m_numWorkers = 2;
    std::unique_ptr<IKXTransformDriverFactory> m_transformDriverFactory;
    const std::uint64_t m_popWaitMs;
    const VantrelObject& m_owner;
    std::uint64_t m_receivedFramesCount = 0;
    std::atomic<std::uint64_t> m_sentFramesCount = 0;
    std::deque<DataIO::ElementUnit::Metadata> m_metadataQueue;
    bool m_flushing = false; ///< The driver has been told that the input has ended.
};

} // namespace Vantrel::Processors

/*
 * Supplies processors that append a letter to each unit they pass, and a loop that runs a built
 * chain on the calling thread. A passive processor does its work inside the write() of whoever
 * feeds it, while an active one reads from a queue when it is given a turn. TurnTaker takes over
 * each layer as it is built and gives turns until that layer is preloaded; run() then goes on
 * until nothing moves. The letters at the end of a unit tell which processors it went through and
 * in what order.
 */
#pragma once

#include "ChainProcessing/ChainHelper.h"
#include "ChainProcessing/LayerObjects.h"
#include "ChainProcessing/Strategies/TransformFactoryRegistry.h"
#include "DataIO/PushPullAdapter.h"
#include "Processors/PullPushProcessor.h"
#include "Processors/PushPushProcessor.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/SingleTrackPushOutput.h"
#include "tests/Support/ProcessorHarness.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TestProcessors.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Processors that leave a mark on what passes, and a way to run a chain on one thread.

namespace BuildingKit {

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using namespace Vantrel::Processors;

/// The units with the marks appended to each.
inline Units marked(Units units, const std::string& marks)
{
    // The units come by value, so the caller's own stay as they were. A unit {1, 2} with the marks
    // "qP" becomes {1, 2, 'q', 'P'}.
    for (Bytes& unit : units)
        unit.insert(unit.end(), marks.begin(), marks.end());
    return units;
}

/// Appends a mark to each unit and writes it to its output, which must be connected by then.
class Marker final : public DataIO::ElementUnitSink {
public:
    Marker(char mark, EssenceTrackInfo_const_ptr track) : output(L"", std::move(track)), m_mark(mark) {}

    void write(DataIO::ElementUnit&& unit) override
    {
        // A failed assertion returns from write(), so the unit is dropped and the null sink below
        // is not used.
        ASSERT_TRUE(output.outputTrackSink(0)) << m_mark << " writes before it is connected";
        output.outputTrackSink(0)->write(unitOf(marked({bytesOf(unit)}, {m_mark}).front()));
    }
    void close() override { output.outputTrackSink(0)->close(); }
    bool closed() const override { return false; }

    SingleTrackPushOutput output;

private:
    const char m_mark;
};

/// Named after its mark.
class Passive final : public PushPushProcessor, public VantrelObjectHelper {
public:
    Passive(char mark, EssenceTrackInfo_const_ptr in, EssenceTrackInfo_const_ptr out, const UpstreamControls& controls)
        : PushPushProcessor(emptySession(), controls), VantrelObjectHelper({wchar_t(mark)}),
          m_marker(std::make_shared<Marker>(mark, out)), m_input(L"", in, m_marker, nullptr)
    {
    }

    PushInput& pushInput() override { return m_input; }
    PushOutput& pushOutput() override { return m_marker->output; }

private:
    // Must stay declared before m_input, which receives it as its sink: members are initialised in
    // the order of declaration.
    const std::shared_ptr<Marker> m_marker;
    SingleTrackPushInput m_input;
};

/// Named after its mark. One that preloads does so by waiting for its first unit.
class Active final : public PullPushProcessor, public ProcessorControl, public VantrelObjectHelper {
public:
    Active(char mark, EssenceTrackInfo_const_ptr in, EssenceTrackInfo_const_ptr out, bool preloads)
        : PullPushProcessor(emptySession()), VantrelObjectHelper({wchar_t(mark)}), m_marker(mark, out),
          m_input(makeSingleTrackPullInput(L"", in, nullptr))
    {
        // One that does not preload counts as preloaded from the start, so its first turn already
        // passes a unit or ends the stream.
        m_preload.setPreloaded(!preloads);
    }

    PullInput& pullInput() override { return *m_input; }
    PushOutput& pushOutput() override { return m_marker.output; }
    ProcessorControl& processorControl() override { return *this; }
    const PreloadControl* preloadControl() const override { return &m_preload; }
    bool attemptToAbort() override { return true; }
    std::uint64_t processedEditUnitsCount() override { return 0; }

    // One turn ends the preload, passes one unit, or closes the output and reports the end with
    // false. It is meant to be called only when the queue holds a unit or is closed, which
    // TurnTaker::wouldBlock() checks.
    bool nextIteration() override
    {
        const auto source = m_input->inputTrackSource(0);
        if (!m_preload.isPreloaded()) {
            // The unit that ended the wait is left in the queue and read on the next turn, so
            // preloading loses nothing.
            m_preload.setPreloaded(true);
        } else if (source->endOfStream()) {
            m_marker.close();
            return false;
        } else {
            m_marker.write(*source->read());
        }
        return true;
    }

private:
    Marker m_marker;
    const std::unique_ptr<PullInput> m_input;
    BasicPreloadControl m_preload{L"", false};
};

/// Does a controller's work by turns. As there, all layers so far run while the newest preloads.
class TurnTaker {
public:
    /// Takes the layer's processors and runs until they are preloaded.
    void add(const LayerObjects& layer)
    {
        // The reference holds throughout this call, as m_layers grows only here, once per layer.
        std::wstring& names = m_layers.emplace_back();
        for (const Processor_ptr& processor : layer.processors()) {
            names += ChainHelper::isSource(*processor)   ? L"<"
                     : ChainHelper::isTarget(*processor) ? L">"
                                                         : processor->objectName();
            // Shared ownership keeps the processors alive after the caller has reset its
            // LayerObjects.
            m_processors.push_back(processor);
        }
        // Waits only once the whole layer is registered, because takeTurns() serves just the
        // processors in m_processors.
        for (const Processor_ptr& processor : layer.processors()) {
            // A round in which nobody moved would repeat forever, so it fails the test and leaves
            // add().
            while (processor->preloadControl() && !processor->preloadControl()->isPreloaded())
                ASSERT_TRUE(takeTurns()) << "The preload cannot end";
        }
    }

    void run()
    {
        while (takeTurns()) {
        }
        // Passive processors get no turns and so never finish by themselves. An active one that
        // has not finished by now is still waiting for a queue that nobody fills or closes.
        for (const Processor_ptr& processor : m_processors)
            EXPECT_TRUE(ChainHelper::isPassive(*processor) || m_finished.contains(processor))
                << "The chain has stalled";
    }

    /// The names of each layer's processors, with "<" for the source and ">" for the target.
    const std::vector<std::wstring>& layers() const { return m_layers; }

private:
    static bool wouldBlock(Processor& processor)
    {
        // Null for a processor without a pull input, such as a push source. The loop is then
        // skipped and the processor may run at any time.
        auto* input = dynamic_cast<PullInput*>(processor.input());
        for (std::size_t track = 0; input && track < input->trackCount(); ++track) {
            const auto& adapter = dynamic_cast<DataIO::PushPullAdapter&>(*input->inputTrackSource(track));
            // A queue that is empty but closed does not block, since the processor needs one more
            // turn to see the end of the stream. One blocked track is enough to hold back the
            // whole processor.
            if (adapter.isEmpty() && !adapter.closed())
                return true;
        }
        return false;
    }

    bool takeTurns()
    {
        // Each active processor gets at most one turn a round, in the order of the layers, so what
        // an early one pushes can be used later in the same round. The result is false when no
        // processor could move.
        bool moved = false;
        for (const Processor_ptr& processor : m_processors) {
            auto* active = dynamic_cast<ActiveProcessor*>(processor.get());
            if (!active || m_finished.contains(processor) || wouldBlock(*processor))
                continue;
            moved = true;
            if (!active->processorControl().nextIteration())
                m_finished.insert(processor);
        }
        return moved;
    }

    std::vector<Processor_ptr> m_processors;
    std::set<Processor_ptr> m_finished;
    std::vector<std::wstring> m_layers;
};

using Layers = std::vector<std::wstring>;

/// Hides the library's own transform factories for a scope.
template <typename Factory>
class ScopedEmptyRegistry {
public:
    using Registry = TransformFactoryRegistry<Factory>;

    // The registry is shared by the whole process. It is emptied here and put back by the
    // destructor, which also discards factories added in between.
    ScopedEmptyRegistry() : m_saved(std::exchange(Registry::instance(), {})) {}
    ~ScopedEmptyRegistry() { Registry::instance() = m_saved; }

private:
    const Registry m_saved;
};

/// A picture that needs no repair on its way.
inline PictureTrackInfo_ptr plainPicture(std::uint32_t trackID)
{
    PictureTrackInfo_ptr track = samplePictureTrack(trackID);
    track->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_PRORES_422;
    return track;
}

/// Ten seconds from 10:00:00:00.
inline AssetInfo_ptr assetOf(std::vector<EssenceTrackInfo_ptr> tracks)
{
    auto asset = std::make_shared<AssetInfo>();
    asset->m_duration = 10;
    // 900,000 frames at 25 a second are 36,000 seconds, or ten hours.
    asset->m_startTimecode = {25, 900'000, false};
    asset->m_tracks = std::move(tracks);
    return asset;
}

} // namespace BuildingKit

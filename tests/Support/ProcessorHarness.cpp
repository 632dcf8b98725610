/*
 * Puts a single processor between queued input units and collecting sinks and drives it with plain
 * calls. Units wait in a list per input track; a processor with a pull input reads those lists
 * itself, while for a passive one they are taken out and pushed. Every way of running goes through
 * step(), which first connects the outputs when that is due. The lists and sinks are shared with
 * the processor, so a refresh resets them in place instead of replacing them.
 */
#include "tests/Support/ProcessorHarness.h"

#include "Core/TimeUtils.h"
#include "Jobs/MediaSessionGeneric.h"
#include "Model/EssenceTrackInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace TestSupport {

using namespace Vantrel;
using namespace Vantrel::Processors;

const MediaSessionInternal& emptySession()
{
    // Built on the first call and kept until the program exits, so the reference can serve as a
    // default argument.
    static const Utilities::MediaSessionGeneric session{JobDefinition()};
    return session;
}

EssenceTrackInfo_ptr withPreCharge(const EssenceTrackInfo& track, long long editUnits)
{
    const EssenceTrackInfo_ptr copy = track.clone();
    copy->m_framePreCharge = Core::convertUnitsToSeconds(editUnits, track.m_editRate);
    return copy;
}

ProcessorHarness::ProcessorHarness(Processor& processor) : m_processor(processor)
{
    // A push input gets its lists too, but merely as queues for pushQueuedUnits(). Without an
    // input there are no lists, and feed() throws std::out_of_range.
    ProcessorInput* input = processor.input();
    for (std::size_t track = 0; input && track < input->trackCount(); ++track) {
        m_inputs.push_back(std::make_shared<ListSource>());
        if (auto* pulled = dynamic_cast<PullInput*>(input))
            pulled->registerInputTrackSource(track, m_inputs.back());
    }
}

ProcessorHarness& ProcessorHarness::connectOnly(std::set<std::size_t> outputTracks)
{
    // As long as this is unset, all outputs get a sink; an empty set connects none of them.
    m_wantedOutputs = std::move(outputTracks);
    return *this;
}

ProcessorHarness& ProcessorHarness::feed(const Units& units, std::size_t track)
{
    for (const Bytes& unit : units)
        feed(unitOf(unit), track);
    return *this;
}

ProcessorHarness& ProcessorHarness::feed(DataIO::ElementUnit&& unit, std::size_t track)
{
    m_inputs.at(track)->push(std::move(unit));
    return *this;
}

bool ProcessorHarness::step()
{
    // Tried before each step, because an earlier step may have completed the preload.
    connectOutputsIfDue();
    if (auto* active = dynamic_cast<ActiveProcessor*>(&m_processor))
        return active->processorControl().nextIteration();
    return pushQueuedUnits(dynamic_cast<PushInput&>(*m_processor.input()));
}

void ProcessorHarness::preload()
{
    const PreloadControl* control = m_processor.preloadControl();
    while (control && !control->isPreloaded()) {
        // A last step that returns false is fine if it has completed the preload.
        if (!step() && !control->isPreloaded())
            throw std::runtime_error("The processor came to an end before it was preloaded.");
    }
}

void ProcessorHarness::drain()
{
    while (hasQueuedUnits() && step()) {
    }
}

ProcessorHarness& ProcessorHarness::endInput()
{
    for (const auto& input : m_inputs)
        input->setEnded(true);
    return *this;
}

void ProcessorHarness::run()
{
    endInput();
    while (step()) {
    }

    // A pushed input learns of its end through its sinks, so they are closed after the last queued
    // unit has gone in.
    if (auto* pushed = dynamic_cast<PushInput*>(m_processor.input())) {
        for (std::size_t track = 0; track < m_inputs.size(); ++track)
            pushed->getInputTrackSink(track)->close();
    }
}

Units ProcessorHarness::process(const Units& units)
{
    feed(units).run();
    // Does not stop the test, so the units are still returned for comparison.
    EXPECT_TRUE(output().closed()) << "The processor has not closed its output.";
    return output().units();
}

void ProcessorHarness::refresh(EssenceTrackInfo_const_ptr newTrackInfo, std::size_t track)
{
    connectOutputsIfDue();
    // Assigns to the list that the processor already holds, so its registration stays valid. All
    // tracks are emptied, although one is refreshed.
    for (const auto& input : m_inputs)
        *input = ListSource();
    // Resets the sink itself, not the shared pointer to it.
    for (const auto& [index, output] : m_outputs)
        output->reset();

    m_processor.breakIteration();
    ProcessorInput& input = *m_processor.input();
    input.startRefresh();
    input.refresh(track, std::move(newTrackInfo));
    input.finishRefresh();
}

CollectingSink& ProcessorHarness::output(std::size_t track)
{
    connectOutputsIfDue();
    // Throws std::out_of_range for a track that has no sink, such as one left out by
    // connectOnly().
    return *m_outputs.at(track);
}

EssenceTrackInfo_const_ptr ProcessorHarness::outputTrackInfo(std::size_t track) const
{
    return m_processor.output()->trackInfo(track);
}

void ProcessorHarness::connectOutputsIfDue()
{
    const PreloadControl* preload = m_processor.preloadControl();
    if (m_outputsConnected || (preload && !preload->isPreloaded() && !preload->preloadNeedsOutputTargets()))
        return;
    m_outputsConnected = true;

    auto* output = dynamic_cast<PushOutput*>(m_processor.output());
    for (std::size_t track = 0; output && track < output->trackCount(); ++track) {
        if (!m_wantedOutputs || m_wantedOutputs->contains(track))
            output->registerOutputTrackSink(track, m_outputs[track] = std::make_shared<CollectingSink>());
    }
}

bool ProcessorHarness::pushQueuedUnits(PushInput& input)
{
    // Asked before reading, as the reads may empty the queues. Tracks with 3 and 1 units give true
    // three times, then false.
    const bool hadUnits = hasQueuedUnits();
    for (std::size_t track = 0; track < m_inputs.size(); ++track) {
        if (auto unit = m_inputs[track]->read())
            input.getInputTrackSink(track)->write(std::move(*unit));
    }
    return hadUnits;
}

bool ProcessorHarness::hasQueuedUnits() const
{
    return std::any_of(m_inputs.begin(), m_inputs.end(), [](const auto& input) { return input->remaining() > 0; });
}

} // namespace TestSupport

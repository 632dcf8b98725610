#pragma once

#include "ChainProcessing/Control/ThreadingLayer.h"

#include <Vantrel/ProcessingState.h>

#include <optional>

// What the fill of a chain's adapters says about its health. The threads run on meanwhile, so these are estimates.
namespace Vantrel::ChainProcessing {

/// Where the units have stopped flowing.
struct Stall {
    /// Stalled in the reader, an intermediate layer, the writer or an unrecognised layer; or waiting in the writer.
    ProcessingState::StateId state;
    std::optional<std::size_t> layer;
};

/// For a chain in which nothing has moved for a while.
Stall locateStall(const ThreadingLayers& layers);

/// A layer that has ended while an earlier one still delivers units to it, which nobody will take.
std::optional<std::size_t> findDesertedLayer(const ThreadingLayers& layers);

/// The state of every thread and the fill of every adapter.
void logLayerStates(const ThreadingLayers& layers);

} // namespace Vantrel::ChainProcessing

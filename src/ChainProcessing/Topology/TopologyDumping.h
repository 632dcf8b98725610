#pragma once

#include "ChainProcessing/Forward.h"

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

/// A chain's topology as plain values, which can be compared and written as designated initialisers.
namespace Vantrel::ChainProcessing::TopologyDumping {

/// An output track of one of a dump's processors.
struct OutputRefDump {
    std::uint64_t m_processorIndex = 0;
    std::uint64_t m_trackIndex = 0;

    auto operator<=>(const OutputRefDump&) const = default;
};

/// What feeds an input track.
struct InputDump {
    OutputRefDump m_connectedTo;
    bool m_viaPpa = false;

    bool operator==(const InputDump&) const = default;
};

/// Stays empty for a processor behind an unconnected input.
struct ProcessorDump {
    const std::type_info* m_type = nullptr;
    std::vector<std::optional<InputDump>> m_inputs;
    std::optional<std::uint64_t> m_outputCount; ///< Empty when the processor cannot tell.

    bool operator==(const ProcessorDump&) const = default;
};

/// The processors, each after those that feed it, and the outputs whose adapters nobody reads.
struct TopologyDump {
    std::vector<ProcessorDump> m_processors;
    std::set<OutputRefDump> m_outputsWithDanglingPpas;

    bool operator==(const TopologyDump&) const = default;
};

TopologyDump dump(const Topology::TopologyInfo& topology);

/// How a name is written.
enum class Visibility { Hidden, Commented, Visible };

namespace Details {

/// A comment leaves the blanks around the text outside.
std::string applyVisibility(const std::string& text, Visibility visibility);

/// A dump and its style, to be inserted into a stream. The default style is that of the log.
struct Formatter {
    const TopologyDump& value;
    Visibility typeNames = Visibility::Hidden;
    Visibility fieldNames = Visibility::Visible;
    std::size_t indentationLevel = 0;
};

std::ostream& operator<<(std::ostream& stream, const Formatter& formatter);
std::wostream& operator<<(std::wostream& stream, const Formatter& formatter);

} // namespace Details

} // namespace Vantrel::ChainProcessing::TopologyDumping

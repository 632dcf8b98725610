/*
 * Finds the best chain of transforms between two picture formats, best first, over a graph whose
 * edges are computed on demand. The search takes the open vertex with the best sum of cost so far
 * and estimate, asks the graph for its edges and records each better arrival. Once the vertex
 * taken is the end, the path is read backwards through the `previous` links. When encoders offer
 * inputs for a compressed target, the first expansion gives each input a goal of its own, and a
 * vertex that reaches such a goal gets the encoder as its edge to the target.
 */
#include "ChainProcessing/Strategies/PicturePathSearch.h"

#include "ChainProcessing/Strategies/PictureFormatDistance.h"
#include "Handlers/PictureTrackInfoHandler.h"

#include <boost/heap/fibonacci_heap.hpp>

#include <limits>
#include <map>
#include <tuple>

namespace Vantrel::ChainProcessing {

namespace {

using Handler = PictureTrackInfoHandler;
using Steps = PictureCapabilities::Steps;
using Factory_ptr = std::shared_ptr<IPictureTransformFactory>;

/// Of a step or a path. By default that of doing nothing.
struct PictureProcessingCost {
    std::uint32_t complexity = 0;
    // The highest value is neutral under the minimum in `operator+`: {5, 2} plus a default cost
    // stays {5, 2}.
    int priority = std::numeric_limits<int>::max();

    /// A path is as preferred as its least preferred step.
    PictureProcessingCost operator+(const PictureProcessingCost& other) const
    {
        return {complexity + other.complexity, std::min(priority, other.priority)};
    }

    bool isBetterThan(const PictureProcessingCost& other) const
    {
        // Priority decides before complexity: {500, priority 3} beats {1, priority 2}.
        if (priority != other.priority)
            return priority > other.priority;
        // Distances wrap, so sums are compared as signed, like in
        // `PictureFormatDistance::matches`: 0xFFFFFFFF counts as -1 and beats 0.
        return static_cast<std::int32_t>(complexity) < static_cast<std::int32_t>(other.complexity);
    }
};

PictureProcessingCost costOf(const PictureProcessingStep& step)
{
    return {step.m_complexity, step.m_priority};
}

/// Where a path is heading: the target itself, or a format from which the factory of an encoder makes it.
struct Goal {
    PictureTrackInfo_ptr format;
    Factory_ptr factory = nullptr;
    PictureProcessingCost cost = {};
};

/// A format on the way to a goal.
struct Vertex {
    using Key = std::tuple<std::uint64_t, std::uint64_t, const IPictureTransformFactory*, bool>;

    PictureTrackInfo_ptr format;
    Goal goal;
    // True for the start vertex only. It keeps the start apart from a later vertex of the same
    // format, so that a path may come back to the format of the source.
    bool forceProcessing = false;

    // Formats count by content, so equal formats made by different factories share a vertex. The
    // goal's factory keeps two encoders apart that take the same input.
    Key key() const
    {
        return {Handler::computeCRC(*format), Handler::computeCRC(*goal.format), goal.factory.get(), forceProcessing};
    }

    bool reachedGoal() const
    {
        if (forceProcessing && Handler::isCompressed(*format) && Handler::isCompressed(*goal.format))
            return false;
        return PictureFormatDistance::matches(*format, *goal.format);
    }

    // Includes the cost of the encoder still to come, so its priority weighs on the path before
    // its edge is taken. With an encoder of {50, priority 1} and a distance of 7, the remainder is
    // {57, priority 1}.
    PictureProcessingCost estimatedRemainder() const
    {
        return goal.cost + PictureProcessingCost{PictureFormatDistance::between(*format, *goal.format)};
    }
};

/// A transform, or without a factory just a change of the goal.
struct Edge {
    Factory_ptr factory;
    PictureProcessingCost cost;
    Vertex target;
};

/// The formats and transforms between one source and one target, computed as the search asks for them.
class FormatGraph {
public:
    FormatGraph(PictureTrackInfo_ptr source, PictureTrackInfo_ptr target, const PictureCapabilities& capabilities)
        : m_source(std::move(source)), m_target(std::move(target)), m_capabilities(capabilities)
    {
        if (Handler::isCompressed(*m_target))
            m_encoderSteps = capabilities.stepsTo(*m_target);
    }

    Vertex start() const { return {m_source, {m_target}, true}; }

    // Tests against the target itself and not the vertex's goal, which may be just the input of an
    // encoder.
    bool isEnd(const Vertex& vertex) const
    {
        return !vertex.forceProcessing && PictureFormatDistance::matches(*vertex.format, *m_target);
    }

    std::vector<Edge> edgesFrom(const Vertex& vertex) const
    {
        // Compares pointers, not contents: a later step that produces a format equal to the source
        // does not split the search again.
        const bool choosesEncoder =
            vertex.format == m_source && Handler::isCompressed(*vertex.goal.format) && !m_encoderSteps.empty();
        return choosesEncoder ? edgesToEachEncoder(vertex) : connectedEdges(vertex);
    }

private:
    std::vector<Edge> connectedEdges(const Vertex& vertex) const
    {
        // The edge carries the goal's encoder, or no factory if the goal was the target itself.
        if (vertex.reachedGoal())
            return {{vertex.goal.factory, vertex.goal.cost, {m_target, {m_target}}}};

        std::vector<Edge> edges;
        for (const PictureProcessingStep& step : m_capabilities.stepsFrom(*vertex.format, *vertex.goal.format))
            edges.push_back({step.m_factory, costOf(step), {step.m_format, vertex.goal}});
        return edges;
    }

    /// Converters cannot aim at a compressed format, so each input of each encoder becomes a goal of its own.
    std::vector<Edge> edgesToEachEncoder(const Vertex& vertex) const
    {
        // An uncompressed source may already suit an encoder, so it gets a free edge that changes
        // only the goal. A compressed one has to take a real step first. Two first steps and three
        // encoders give six edges.
        const std::vector<Edge> firstEdges = Handler::isCompressed(*m_source)
                                                 ? connectedEdges(vertex)
                                                 : std::vector<Edge>{{nullptr, {}, {m_source, vertex.goal}}};
        std::vector<Edge> edges;
        for (const PictureProcessingStep& encoder : m_encoderSteps) {
            for (Edge edge : firstEdges) {
                edge.target.goal = {encoder.m_format, encoder.m_factory, costOf(encoder)};
                edges.push_back(std::move(edge));
            }
        }
        return edges;
    }

    const PictureTrackInfo_ptr m_source;
    const PictureTrackInfo_ptr m_target;
    // Only borrowed: the capabilities must outlive the graph.
    const PictureCapabilities& m_capabilities;
    Steps m_encoderSteps;
};

/// One search through a graph.
class BestFirstSearch {
public:
    explicit BestFirstSearch(const FormatGraph& graph) : m_graph(graph) {}

    Steps run()
    {
        const Vertex start = m_graph.start();
        Node& startNode = m_nodes[start.key()];
        // The start's heap handle is not kept. The first pop closes the node, and `follow` leaves
        // closed nodes alone.
        startNode.arrival.target = start;
        m_open.push({&startNode, {}});

        while (!m_open.empty()) {
            Node& node = *m_open.top().node;
            // The end is tested when it is taken, not when it is first found, because a better way
            // to it may still be open.
            if (m_graph.isEnd(node.arrival.target))
                return pathTo(node);

            m_open.pop();
            // Must precede the edges: the pop has ended the node's handle, and an edge that leads
            // back here must not update it.
            node.closed = true;
            for (Edge& edge : m_graph.edgesFrom(node.arrival.target))
                follow(node, std::move(edge));
        }
        return {};
    }

private:
    struct Node;

    struct Candidate {
        Node* node;
        PictureProcessingCost estimate;

        // The heap keeps its greatest element on top, so "less" has to mean worse.
        bool operator<(const Candidate& other) const { return other.estimate.isBetterThan(estimate); }
    };

    using OpenSet = boost::heap::fibonacci_heap<Candidate>;

    /// A vertex with the best way to it that is known.
    struct Node {
        Edge arrival;
        const Node* previous = nullptr;
        PictureProcessingCost cost;
        OpenSet::handle_type handle;
        bool closed = false;
    };

    void follow(const Node& from, Edge edge)
    {
        const PictureProcessingCost cost = from.cost + edge.cost;
        const auto [entry, isNew] = m_nodes.try_emplace(edge.target.key());
        Node& node = entry->second;
        // On a tie the way found first stays. A closed node is not reopened, even by a better way.
        if (!isNew && (node.closed || !cost.isBetterThan(node.cost)))
            return;

        // Must be computed before the edge is moved into the node.
        const Candidate candidate{&node, cost + edge.target.estimatedRemainder()};
        node.arrival = std::move(edge);
        node.previous = &from;
        node.cost = cost;
        if (isNew)
            node.handle = m_open.push(candidate);
        else
            m_open.update(node.handle, candidate);
    }

    static Steps pathTo(const Node& end)
    {
        Steps steps;
        for (const Node* node = &end; node; node = node->previous) {
            // Edges without a factory, such as the start's or a mere change of goal, are no
            // transforms and give no step.
            if (const Edge& edge = node->arrival; edge.factory)
                steps.push_back({edge.factory, edge.cost.complexity, edge.cost.priority, edge.target.format});
        }
        std::reverse(steps.begin(), steps.end());
        return steps;
    }

    const FormatGraph& m_graph;
    // The heap and the `previous` links point into this map, which works because a `std::map` does
    // not move its nodes on insertion.
    std::map<Vertex::Key, Node> m_nodes;
    OpenSet m_open;
};

} // namespace

Steps findPicturePath(const PictureTrackInfo_ptr& source, const PictureTrackInfo_ptr& target,
                      const PictureCapabilities& capabilities)
{
    const FormatGraph graph(source, target, capabilities);
    return BestFirstSearch(graph).run();
}

} // namespace Vantrel::ChainProcessing

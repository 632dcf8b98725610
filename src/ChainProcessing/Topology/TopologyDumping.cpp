#include "ChainProcessing/Topology/TopologyDumping.h"

#include "ChainProcessing/Topology/TopologyInfo.h"
#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Processors/Processor.h"

#include <map>
#include <ostream>

namespace Vantrel::ChainProcessing::TopologyDumping {

using namespace Topology;

namespace {

using ProcessorIndexes = std::map<const ProcessorInfo*, std::uint64_t>;

OutputRefDump referenceTo(const ConnectionInfo::SideInfo& output, const ProcessorIndexes& indexes)
{
    return {indexes.at(&output.processorInfo()), output.trackIndex()};
}

std::optional<std::uint64_t> outputCount(const ProcessorInfo& info)
{
    try {
        return info.trackCount(Downstream);
    } catch (const Exceptions::BaseException&) {
        return std::nullopt;
    }
}

ProcessorDump dumpProcessor(const ProcessorInfo& info, const ProcessorIndexes& indexes)
{
    const Processors::Processor& processor = info.processor();
    ProcessorDump result{&typeid(processor), {}, outputCount(info)};
    for (const ConnectionInfo* connection : info.connections(Upstream)) {
        std::optional<InputDump>& input = result.m_inputs.emplace_back();
        if (connection)
            input = {referenceTo(connection->side(Upstream), indexes), connection->pushPullAdapter() != nullptr};
    }
    return result;
}

/// Gives the text of each kind of value, for a place at one level of indentation.
class Writer {
public:
    Writer(Visibility typeNames, Visibility fieldNames, std::size_t level)
        : m_typeNames(typeNames), m_fieldNames(fieldNames), m_level(level)
    {
    }

    std::string text(const TopologyDump& value) const
    {
        return record("TopologyDump ", {field(".m_processors", value.m_processors),
                                        field(".m_outputsWithDanglingPpas", value.m_outputsWithDanglingPpas)});
    }

private:
    static constexpr std::size_t indentationWidth = 4;

    std::string text(const ProcessorDump& value) const
    {
        return record("ProcessorDump ", {field(".m_type", value.m_type), field(".m_inputs", value.m_inputs),
                                         field(".m_outputCount", value.m_outputCount)});
    }

    std::string text(const InputDump& value) const
    {
        return pair("InputDump ", field(".m_connectedTo", value.m_connectedTo), field(".m_viaPpa", value.m_viaPpa));
    }

    std::string text(const OutputRefDump& value) const
    {
        return pair("OutputRefDump ", field(".m_processorIndex", value.m_processorIndex),
                    field(".m_trackIndex", value.m_trackIndex));
    }

    static std::string text(bool value) { return value ? "true" : "false"; }
    static std::string text(std::uint64_t value) { return std::to_string(value); }

    static std::string text(const std::type_info* type)
    {
        return type ? std::string("&typeid (") + type->name() + ")" : "nullptr";
    }

    template <class T>
    std::string text(const std::optional<T>& value) const
    {
        return value ? text(*value) : "boost::none";
    }

    template <class Collection, class = typename Collection::iterator>
    std::string text(const Collection& collection) const
    {
        std::string result = "{";
        std::size_t index = 0;
        for (const auto& element : collection)
            result += newLine(m_level + 1) + field('[' + std::to_string(index++) + ']', element) + ',';
        return result + newLine(m_level) + '}';
    }

    template <class T>
    std::string field(const std::string& label, const T& value) const
    {
        const Writer nested(m_typeNames, m_fieldNames, m_level + 1);
        return Details::applyVisibility(label + " = ", m_fieldNames) + nested.text(value);
    }

    std::string pair(const char* type, const std::string& first, const std::string& second) const
    {
        return Details::applyVisibility(type, m_typeNames) + '{' + first + ", " + second + '}';
    }

    std::string record(const char* type, std::initializer_list<std::string> fields) const
    {
        std::string result = Details::applyVisibility(type, m_typeNames);
        char separator = '{';
        for (const std::string& line : fields)
            result += std::exchange(separator, ',') + newLine(m_level + 1) + line;
        return result + newLine(m_level) + '}';
    }

    static std::string newLine(std::size_t level) { return '\n' + std::string(level * indentationWidth, ' '); }

    const Visibility m_typeNames;
    const Visibility m_fieldNames;
    const std::size_t m_level;
};

std::string textOf(const Details::Formatter& formatter)
{
    return Writer(formatter.typeNames, formatter.fieldNames, formatter.indentationLevel).text(formatter.value);
}

std::string commented(std::string text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos)
        text.insert(text.find_last_not_of(' ') + 1, "*/").insert(first, "/*");
    return text;
}

} // namespace

TopologyDump dump(const TopologyInfo& topology)
{
    TopologyDump result;
    ProcessorIndexes indexes;
    topology.visitProcessors([&](const ProcessorInfo& info) {
        indexes[&info] = result.m_processors.size();
        result.m_processors.push_back(dumpProcessor(info, indexes));
    });
    result.m_processors.resize(topology.processorCount());

    topology.visitPartialConnections([&](const TopologyInfo::PartialConnection& connection) {
        if (indexes.contains(&connection.second.processorInfo()))
            result.m_outputsWithDanglingPpas.insert(referenceTo(connection.second, indexes));
    });
    return result;
}

std::string Details::applyVisibility(const std::string& text, Visibility visibility)
{
    switch (visibility) {
    case Visibility::Hidden: return {};
    case Visibility::Commented: return commented(text);
    case Visibility::Visible: return text;
    }
    KIV_THROW(InvalidValue, L"Invalid value for 'visibility': " << visibility);
}

std::ostream& Details::operator<<(std::ostream& stream, const Formatter& formatter)
{
    return stream << textOf(formatter);
}

std::wostream& Details::operator<<(std::wostream& stream, const Formatter& formatter)
{
    return stream << Kiv::Utilities::StringHelper::stringToWstring(textOf(formatter));
}

} // namespace Vantrel::ChainProcessing::TopologyDumping

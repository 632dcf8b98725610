#include "platform/Codecs/Engine/Transform.h"

#include "platform/MXF/Types/WideTextException.h"

#include <algorithm>
#include <string_view>

namespace codecs {

std::string currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (const MXF::SDK::Templates::WideTextException& failure) {
        std::string text;
        for (const wchar_t c : std::wstring_view(failure.what()))
            text += c < 0x80 ? static_cast<char>(c) : '?';
        return text;
    } catch (...) {
        return "A buffer of the caller failed.";
    }
}

MutableBytes UnitOutput::allocateCopy(Bytes unit, std::size_t size)
{
    if (unit.size() > size)
        throw CodecError("A coded frame has " + std::to_string(unit.size()) + " bytes, more than the " +
                         std::to_string(size) + " that its format allows.");
    const MutableBytes copy = allocate(size);
    std::fill(std::copy(unit.begin(), unit.end(), copy.begin()), copy.end(), 0);
    return copy;
}

LaneLayout laneLayout(const TransformPlan& plan, unsigned threads)
{
    const auto instanceThreads = [&plan](unsigned perLane) {
        return perLane * std::max(plan.instanceThreadsPerLaneThread, 1u) +
               (perLane > 1 ? plan.extraInstanceThreads : 0);
    };
    if (!plan.independentUnits)
        return {1, threads, instanceThreads(threads)};
    unsigned offered = std::max(threads, 1u);
    if (plan.mostThreads != 0)
        offered = std::min(offered, plan.mostThreads);
    const unsigned perLane = std::clamp(plan.threadsPerInstance, 1u, offered);
    return {(offered + perLane - 1) / perLane, perLane, instanceThreads(perLane)};
}

} // namespace codecs

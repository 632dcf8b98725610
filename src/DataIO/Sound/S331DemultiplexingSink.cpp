#include "DataIO/Sound/S331DemultiplexingSink.h"

#include "Kiv/Assert.h"
#include "platform/MXF/Essence/Sound/S331MElement.h"

#include <algorithm>

namespace Vantrel::DataIO {

S331DemultiplexingSink::S331DemultiplexingSink(std::uint32_t quantizationBits, std::uint32_t channelsCount)
{
    if (quantizationBits != 16 && quantizationBits != 24)
        KIV_THROW(NotImplemented, L"Audio with " << quantizationBits << L" bits per sample is not supported.");

    ignoreValidChannelFlag(channelsCount == MXF::SDK::Essence::S331MElementHeader::channels);
    forceBitsPerSample(quantizationBits);
    downQuantize(true);
}

void S331DemultiplexingSink::addDemultiplexedSink(std::uint64_t channel, ElementUnitSink_ptr sink)
{
    if (sink)
        m_sinks[channel] = std::move(sink);
    else
        m_sinks.erase(channel);
}

void S331DemultiplexingSink::write(ElementUnit&& elementUnit)
{
    if (!elementUnit.empty())
        handleData(elementUnit.contiguousBuffer().bytes());
}

void S331DemultiplexingSink::handleSamples(std::uint8_t channel, Slice samples)
{
    if (const auto found = m_sinks.find(channel); found != m_sinks.end())
        found->second->write(ElementUnit(std::move(samples)));
}

void S331DemultiplexingSink::close()
{
    for (const auto& [channel, sink] : m_sinks)
        sink->close();
}

bool S331DemultiplexingSink::closed() const
{
    return std::ranges::all_of(m_sinks, [](const auto& entry) { return entry.second->closed(); });
}

} // namespace Vantrel::DataIO

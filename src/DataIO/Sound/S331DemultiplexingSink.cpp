#include "DataIO/Sound/S331DemultiplexingSink.h"

#include "Kiv/Assert.h"

#include <algorithm>

namespace Vantrel::DataIO {

S331DemultiplexingSink::S331DemultiplexingSink(std::uint32_t quantizationBits, std::uint32_t channelsCount)
    : m_sampleSize(quantizationBits / 8)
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
    if (elementUnit.empty())
        return;
    const Slice element = elementUnit.contiguousBuffer();
    m_delivered.reset();
    handleData(element.bytes());
    silenceChannelsLeftOut(element.bytes());
}

// ST 331 marks a channel invalid where it carries no sound, and writers describe more channels than they fill (ffmpeg's
// D-10 of two channels in a description of four). Every described channel keeps the element's length, so that its
// track runs as long as the others.
void S331DemultiplexingSink::silenceChannelsLeftOut(std::span<const std::uint8_t> element)
{
    using Header = MXF::SDK::Essence::S331MElementHeader;
    MXF::SDK::DataIO::ByteReader reader(element);
    const std::size_t samples = Header::parse(reader).sampleCount;
    if (samples == 0)
        return;
    for (const auto& [channel, sink] : m_sinks) {
        if (channel < Header::channels && !m_delivered[channel])
            sink->write(ElementUnit(Slice::zeroed(samples * m_sampleSize)));
    }
}

void S331DemultiplexingSink::handleSamples(std::uint8_t channel, Slice samples)
{
    m_delivered.set(channel);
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

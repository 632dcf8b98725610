#pragma once

#include "DataIO/ElementUnitSink.h"
#include "platform/MXF/Essence/Sound/S331MDemux.h"
#include "platform/MXF/Essence/Sound/S331MElement.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <span>

namespace Vantrel::DataIO {

/// Takes 8-channel AES3 elements (ST 331) and, within `write`, gives each channel's little-endian PCM to the sink of
/// that channel. Channels without a sink are dropped.
class S331DemultiplexingSink final : public ElementUnitSink, private MXF::SDK::Essence::Converters::S331MDemux {
public:
    /// Throws `NotImplemented` unless there are 16 or 24 bits. With fewer than eight channels, a channel that an
    /// element marks as invalid comes out as silence of the element's length.
    S331DemultiplexingSink(std::uint32_t quantizationBits, std::uint32_t channelsCount);

    /// Channels count from 0. Replaces the channel's earlier sink; null leaves it without one.
    void addDemultiplexedSink(std::uint64_t channel, ElementUnitSink_ptr sink);

    void write(ElementUnit&& elementUnit) override;
    void close() override;
    /// Whether all the channels' sinks are, so also when there is none.
    bool closed() const override;

private:
    void handleSamples(std::uint8_t channel, Slice samples) override;
    void silenceChannelsLeftOut(std::span<const std::uint8_t> element);

    const std::uint32_t m_sampleSize;
    std::map<std::uint64_t, ElementUnitSink_ptr> m_sinks;
    std::bitset<MXF::SDK::Essence::S331MElementHeader::channels> m_delivered;
};

} // namespace Vantrel::DataIO

#pragma once

#include "platform/MXF/Writing/CreatorListeners.h"

namespace Vantrel::Processors::Op1a {

/// Notes that the creator has started a partition.
class PartitionSwitchingListener final : public MXF::SDK::MXFIO::CreatorListener {
public:
    void handlePartition(std::uint64_t, const MXF::SDK::Packs::PartitionPack&) override { m_switched = true; }

    bool isSwitched() const { return m_switched; }
    void reset() { m_switched = false; }

private:
    bool m_switched = false;
};

} // namespace Vantrel::Processors::Op1a

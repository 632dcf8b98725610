#pragma once

#include "platform/MXF/Reading/Reader2.h"

#include <memory>

namespace Vantrel::Op1a {

/// The reader through which every OP1a input is opened. It accepts partition packs whose batch of essence containers
/// declares a wrong item size, and logs the wrong index byte counts that its base conceals. The file is not changed.
class ErrorConcealingReader final : public MXF::SDK::MXFIO::Reader2 {
public:
    using Reader2::Reader2;

protected:
    std::unique_ptr<MXF::SDK::Packs::PartitionPack> loadPartitionPack(MXF::SDK::KLV::Packet& packet) override;
    void indexByteCountErrorConcealed(const MXF::SDK::MXFIO::Partition* partition) const override;

private:
    /// Null if the item size is not what is wrong with the pack.
    static std::unique_ptr<MXF::SDK::Packs::PartitionPack> concealErrorFromKLV(const MXF::SDK::KLV::Packet& packet);
};

} // namespace Vantrel::Op1a

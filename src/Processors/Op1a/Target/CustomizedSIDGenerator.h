#pragma once

#include "platform/MXF/Writing/CreatorListeners.h"

namespace Vantrel::Op1a {

/// Numbers each index before its essence, as broadcast decks do.
class CustomizedSIDGenerator final : public MXF::SDK::MXFIO::AbstractSIDGenerator {
public:
    std::uint32_t bodySID(std::uint32_t n) const override { return 2 * n; }
    std::uint32_t indexSID(std::uint32_t n) const override { return 2 * n - 1; }
};

} // namespace Vantrel::Op1a

#pragma once

#include "DataIO/ElementUnit.h"
#include "platform/MXF/DataIO/SliceSource.h"

#include <cstdint>
#include <utility>

namespace Vantrel::DataIO {

/// Hands out the slices of one chain as they are, whatever size is asked for. It shares the chain's bytes.
class ChainSliceSource final : public MXF::SDK::DataIO::SliceSource {
public:
    explicit ChainSliceSource(Chain chain) : m_chain(std::move(chain)), m_totalSize(m_chain.size()) {}

    Slice read(std::uint64_t) override { return m_chain.pop_front(); }
    std::uint64_t absoluteOffset() const override { return m_totalSize - m_chain.size(); }
    bool endOfStream() const override { return m_chain.empty(); }
    std::uint64_t skip(std::uint64_t size) override { return m_chain.removePrefix(size); }

private:
    Chain m_chain;
    std::uint64_t m_totalSize;
};

} // namespace Vantrel::DataIO

#pragma once

#include "DataIO/ElementUnitSource.h"
#include "platform/MXF/DataIO/BufferSliceSource.h"

#include <cstdint>
#include <functional>

namespace Vantrel::DataIO {

/// The bytes of a source's units as one stream, for analysers, writers and parsers. It blocks when the source does.
/// Reading throws `NotEnoughData` if the source gives no unit although it has not ended.
class ElementUnitSliceSource final : public MXF::SDK::DataIO::SliceSource {
public:
    using MetadataCallback = std::function<void(const ElementUnit::Metadata&)>;

    explicit ElementUnitSliceSource(ElementUnitSource_ptr source) : m_source(std::move(source)) {}

    /// Is told of every unit taken from the source, also of those without bytes. An empty one switches this off.
    void elementUnitMetadataCallback(const MetadataCallback& callback) { m_metadataCallback = callback; }

    Slice read(std::uint64_t size) override;
    std::uint64_t absoluteOffset() const override { return m_buffer.absoluteOffset(); }
    bool endOfStream() const override { return m_buffer.accessible() == 0 && m_source->endOfStream(); }
    std::uint64_t skip(std::uint64_t size) override;
    /// Each unit of the source is one.
    std::optional<UnitStart> unitStartWithin(std::uint64_t after, std::uint64_t upTo) override
    {
        return m_buffer.unitStartWithin(after, upTo);
    }
    bool isMadeOfUnits() const override { return m_buffer.isMadeOfUnits(); }
    std::optional<std::uint64_t> firstUnitWithoutBytes() const override { return m_buffer.firstUnitWithoutBytes(); }

private:
    void refill();

    ElementUnitSource_ptr m_source;
    MXF::SDK::DataIO::BufferSliceSource m_buffer;
    MetadataCallback m_metadataCallback;
};

} // namespace Vantrel::DataIO

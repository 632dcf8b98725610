#pragma once

#include "platform/MXF/DataIO/Chain.h"
#include "platform/MXF/DataIO/SliceSource.h"

#include <cstdint>
#include <utility>

namespace MXF::SDK::DataIO {

/// Lets the bytes read from a source be read again, so that a second parser can try where a first gave up.
class RecordableSliceSource final : public SliceSource {
public:
    explicit RecordableSliceSource(SliceSource_ptr source) : m_source(std::move(source)) {}

    /// Keeps all that is read from here on.
    void record();
    /// Goes back to where `record` was called.
    void rewind();
    /// Keeps nothing more. What a `rewind` has put back is still delivered.
    void stop();

    Slice read(std::uint64_t size) override;
    std::uint64_t absoluteOffset() const override { return m_source->absoluteOffset() - m_replay.size(); }
    bool endOfStream() const override { return m_replay.empty() && m_source->endOfStream(); }
    std::uint64_t skip(std::uint64_t size) override { return skipByReading(size); }
    /// The source's; after a rewind, those of the bytes read again may have been forgotten.
    std::optional<UnitStart> unitStartWithin(std::uint64_t after, std::uint64_t upTo) override
    {
        return m_source->unitStartWithin(after, upTo);
    }
    bool isMadeOfUnits() const override { return m_source->isMadeOfUnits(); }
    std::optional<std::uint64_t> firstUnitWithoutBytes() const override { return m_source->firstUnitWithoutBytes(); }

private:
    SliceSource_ptr m_source;
    Chain m_recorded;
    Chain m_replay;
    bool m_recording = false;
};

} // namespace MXF::SDK::DataIO

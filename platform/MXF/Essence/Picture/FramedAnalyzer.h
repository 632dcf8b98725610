#pragma once

#include "platform/MXF/Essence/Picture/PictureAnalyzer.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::GenericContainer {

/// The analyser of an intra-frame coding whose headers give each frame's size, so that no sample is looked at.
class FramedAnalyzer : public PictureAnalyzer {
protected:
    struct Frame {
        std::uint64_t size = 0;
        PictureFormat format;
    };

    using PictureAnalyzer::PictureAnalyzer;

    /// Parses the headers of the frame that comes next, through `look` and `find`.
    virtual Frame parseFrame() = 0;

    /// Bytes of the next frame, which stay unread. If the source has too few, `parseFrame` is abandoned.
    DataIO::Slice look(std::uint64_t offset, std::uint64_t size);

    /// The offset of the next word from `offset` on, as `SyncWordFinder` matches it; nothing if the stream ends first.
    std::optional<std::uint64_t> find(std::uint64_t offset, std::uint32_t word, std::uint32_t mask);

    /// Whether the stream ends before it has so many bytes.
    bool endsBefore(std::uint64_t size) { return !m_reader.fill(size) && m_reader.sourceEnded(); }

    /// If not, the zeros with which some writers fill an element up are dropped.
    virtual bool mayStartWithZero() const { return true; }

    bool analyzeStart() override { return nextFrameSize().has_value(); }
    bool readUnit(EditUnit& unit) override;

private:
    struct Incomplete {};

    std::optional<std::uint64_t> nextFrameSize();
    void skipPadding();
};

} // namespace MXF::SDK::GenericContainer

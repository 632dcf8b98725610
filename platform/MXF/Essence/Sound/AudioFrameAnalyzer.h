#pragma once

#include "platform/MXF/Essence/EssenceAnalyzer.h"

#include <cstdint>
#include <optional>
#include <span>

namespace MXF::SDK::GenericContainer::MPEG {

/// The analyser of compressed sound. Each unit is one coded frame with its own duration, whatever the edit rate.
///
/// It also serves as a parser of a buffer that is still being filled: it takes up the bytes of an incomplete frame
/// and goes on when more come. What cannot be decoded is dropped: ID3 tags, zero padding, and the parts of frames
/// with which the stream starts and ends. Other bytes between frames throw `InvalidFormat` if it validates.
class AudioFrameAnalyzer : public EssenceAnalyzer {
public:
    EssenceAnalyzerType essenceAnalyzerType() const override { return EssenceAnalyzerType::Sound; }

    static constexpr std::size_t headerSize = 7;

    struct FrameHeader {
        std::uint32_t size = 0;
        int samples = 0;
        int samplingRate = 0;
        std::uint32_t channels = 0;
        std::uint32_t kilobitsPerSecond = 0; ///< 0 if the coding states none.
        Types::UniversalLabel coding;
    };

protected:
    /// `codingName`, a literal, serves the messages.
    AudioFrameAnalyzer(DataIO::SliceSource_ptr source, const char* codingName);

    virtual std::optional<FrameHeader> parseHeader(std::span<const std::uint8_t> bytes) const = 0;

    bool analyzeStart() override;
    bool readUnit(EditUnit& unit) override;
    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;
    Templates::Rational32 streamEditRate() const override;

private:
    std::optional<FrameHeader> findFrame();
    std::optional<FrameHeader> headerAt(std::uint64_t offset);
    bool skipOtherBytes();

    const char* m_codingName;
    std::optional<FrameHeader> m_first;
    std::uint64_t m_strayBytes = 0; ///< Since the last frame.
};

} // namespace MXF::SDK::GenericContainer::MPEG

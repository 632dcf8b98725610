#pragma once

#include "platform/MXF/Essence/EssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/PictureFormat.h"

#include <cstdint>
#include <optional>
#include <string>

namespace MXF::SDK::GenericContainer {

/// What the analysers of pictures share: the format of the first picture describes the track, and the others must
/// keep to it.
class PictureAnalyzer : public EssenceAnalyzer {
public:
    EssenceAnalyzerType essenceAnalyzerType() const override { return EssenceAnalyzerType::Picture; }

    /// Throws `OperationNotAllowed` before `preload`.
    const PictureFormat& format() const;

protected:
    /// No real frame is this large; a stream that claims so would only exhaust the memory.
    static constexpr std::uint64_t maxUnitSize = 1u << 30;

    /// `codingName`, a literal, serves the messages.
    PictureAnalyzer(DataIO::SliceSource_ptr source, const char* codingName);

    bool hasFormat() const { return m_format.has_value(); }
    void acceptFormat(const PictureFormat& found);

    /// An RGBA or a CDCI descriptor, as the components ask.
    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;
    void describe(Metadata::Structural::GenericPictureEssenceDescriptor& descriptor) const;

    Templates::Rational32 streamEditRate() const override;

    /// Throws `InvalidFormat`, naming the coding and the place in the stream.
    [[noreturn]] void reject(const std::string& reason) const;

private:
    const char* m_codingName;
    std::optional<PictureFormat> m_format;
};

} // namespace MXF::SDK::GenericContainer

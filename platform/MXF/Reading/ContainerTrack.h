#pragma once

#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Types/Rational.h"

#include <cstdint>
#include <vector>

namespace MXF::SDK::Metadata::Structural {
class SourcePackage;
}

namespace MXF::SDK::MXFIO {

/// What reading needs to know of one essence track of a file package.
struct ContainerTrack {
    using Wrapping = GenericContainer::RP224UniversalLabels::Wrapping;

    std::uint32_t trackID = 0;
    std::uint32_t trackNumber = 0;
    Templates::Rational32 editRate;
    Templates::Rational64 origin;        ///< In seconds.
    Templates::Rational64 duration = -1; ///< Of all that is stored, in seconds; negative if unknown.
    /// What the descriptor's EssenceLength gives, in seconds; negative if it states none. A writer may leave the
    /// track's duration at what it meant to write and give the descriptor what it wrote.
    Templates::Rational64 describedDuration = -1;
    Wrapping wrapping = Wrapping::Unknown;
    bool isPicture = false;
    bool mayBeLongGOP = false;
    /// Of pictures that may be long GOPs, the coding of those whose headers the reader can read to learn their order
    /// where the file has no index.
    enum class HeaderCoding { None, MPEG2Video, AVC };
    HeaderCoding headerCoding = HeaderCoding::None;
    bool hasUnitsOfOneSize = false;     ///< Pictures whose mapping gives every edit unit one size.
    Templates::Rational32 samplingRate; ///< Of sound.
    std::uint32_t bytesPerSample = 0;   ///< Of all channels; 0 unless the elements are bare PCM.
    /// Whether the descriptor's BlockAlign and its ChannelCount and QuantizationBits give two sizes of a sample.
    bool hasSampleSizeInDoubt = false;

    bool isPCM() const { return bytesPerSample != 0; }
    /// Of sound of any coding, bare PCM, AES3 or compressed.
    bool isSound() const { return samplingRate.numerator() > 0; }
};

/// Throws `InvalidValue` for a track without a usable edit rate.
std::vector<ContainerTrack> describeTracks(const Metadata::Structural::SourcePackage& package);

/// The last four bytes of an element's key.
std::uint32_t trackNumberOf(const KLV::Key& key);

/// The whole edit units in a time, rounded down; and the nearest number of them. Both saturate far beyond any file.
std::int64_t unitsWithin(const Templates::Rational64& seconds, const Templates::Rational32& rate);
std::int64_t nearestUnits(const Templates::Rational64& seconds, const Templates::Rational32& rate);

Templates::Rational64 secondsOf(std::int64_t units, const Templates::Rational32& rate);

bool isUsableRate(const Templates::Rational32& rate);

} // namespace MXF::SDK::MXFIO

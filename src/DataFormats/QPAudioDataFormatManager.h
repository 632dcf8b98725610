#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Pellion/DataFormat.h"

#include <cstdint>
#include <list>
#include <memory>

namespace Vantrel::Processors {

/// The two formats to set on a Pellion channel for a pair of sound tracks. They are built on first use, so one thread
/// at a time calls it.
class IQPAudioDataFormatMapping {
public:
    virtual ~IQPAudioDataFormatMapping() = default;

    /// Whether Pellion codes the pair: false where the operations below give nothing or throw.
    virtual bool isValid() const = 0;

    /// Empty unless the compressed track is MPEG-1 Layer II, wrapped as in ST 381-2.
    virtual UzoPtr<Pellion::IDataFormat2> compressedDataFormat() const = 0;
    /// Empty unless there is a compressed format and the other track is little-endian integer PCM.
    virtual UzoPtr<Pellion::IDataFormat> uncompressedDataFormat() const = 0;
    /// Pellion's names of the PCM channels, in channel order.
    virtual const std::list<std::uint32_t>& uncompressedChannelIdentifiers() const = 0;
};

using QPSoundMapping_ptr = std::unique_ptr<IQPAudioDataFormatMapping>;

/// Translates between sound tracks and the formats of Pellion: MPEG-1 Layer II of one or two channels, and 16-bit PCM.
/// It has no state, and any thread may call it.
class QPAudioDataFormatManager {
public:
    static QPAudioDataFormatManager& instance();

    /// Never null: ask the mapping whether it is valid. The channel count is that of the compressed track.
    QPSoundMapping_ptr createDecodeMapping(const SoundTrackInfo& source, const SoundTrackInfo& target) const;
    QPSoundMapping_ptr createEncodeMapping(const SoundTrackInfo& source, const SoundTrackInfo& target) const;

private:
    QPAudioDataFormatManager() = default;
};

} // namespace Vantrel::Processors

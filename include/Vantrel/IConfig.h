#pragma once

#include <Vantrel/Export.h>

#include <cstdint>

namespace Vantrel::Utilities {

/// The bit order of AES3 channel-status data, and of its CRC, in written media.
enum class AES3ChannelStatusDataBitOrdering : std::int32_t {
    Preserve, ///< As found in the source; new data is written least significant bit first.
    LSBFirst, ///< As AES3 defines it.
    MSBFirst,
};

/// How sound is written.
class VANTREL_API ISoundProcessingConfig {
public:
    virtual AES3ChannelStatusDataBitOrdering aes3ChannelStatusDataBitOrdering() const = 0;
    virtual void setAES3ChannelStatusDataBitOrdering(AES3ChannelStatusDataBitOrdering ordering) = 0;

    /// Whether a pair of channels that carries coded sound stays one two-channel track in OP-Atom media.
    virtual bool preserveOpAtomDolbyEChannelStructure() const = 0;
    virtual void setPreserveOpAtomDolbyEChannelStructure(bool preserve) = 0;

protected:
    ~ISoundProcessingConfig() = default;
};

/// Crash-dump settings. The library only holds them for the host.
class VANTREL_API IMinidumpCreationConfig {
public:
    virtual bool enableMinidumpCreation() const = 0;
    virtual void setEnableMinidumpCreation(bool enable) = 0;

    /// Valid until the path is set again.
    virtual const wchar_t* pathToStoreMinidumps() const = 0;
    virtual void setPathToStoreMinidumps(const wchar_t* path) = 0;

protected:
    ~IMinidumpCreationConfig() = default;
};

/// The process-wide engine parameters. Jobs read them on any thread, so change them before jobs start.
class VANTREL_API IConfig {
public:
    virtual ISoundProcessingConfig& soundProcessing() = 0;
    virtual IMinidumpCreationConfig& minidumpCreation() = 0;

    /// The longest pre-charge, in video edit units, of a partial copy of long-GOP media. Below 1: no limit.
    virtual std::int32_t maxAllowedCutPrecharge() const = 0;
    virtual void setMaxAllowedCutPrecharge(std::int32_t editUnits) = 0;

    /// Whether the essence parsers accept whatever they are given when new media is written.
    virtual bool disableEssenceParserValidation() const = 0;
    virtual void setDisableEssenceParserValidation(bool disable) = 0;

    /// Whether an in-file edit fills with silence the sound tracks that its input lacks.
    virtual bool allowSilenceAudioTrackPatchInFileEdit() const = 0;
    virtual void setAllowSilenceAudioTrackPatchInFileEdit(bool allow) = 0;

protected:
    ~IConfig() = default;
};

} // namespace Vantrel::Utilities

#pragma once

#include <Vantrel/IConfig.h>

#include <memory>
#include <optional>
#include <string>

namespace Vantrel::Utilities {

/// The engine parameters that one settings document names; those that it leaves out stay as they are.
struct ConfigValues {
    struct MinidumpCreation {
        bool enable = false;
        std::wstring path;
        bool operator==(const MinidumpCreation&) const = default;
    };

    std::optional<std::int32_t> maxAllowedCutPrecharge;
    std::optional<AES3ChannelStatusDataBitOrdering> aes3ChannelStatusDataBitOrdering;
    std::optional<bool> preserveOpAtomDolbyEChannelStructure;
    std::optional<bool> disableEssenceParserValidation;
    std::optional<MinidumpCreation> minidumpCreation;
    std::optional<bool> allowSilenceAudioTrackPatchInFileEdit;

    bool operator==(const ConfigValues&) const = default;
};

/// The engine parameters that are not feature toggles. Takes no lock; see `IConfig`.
class Config final : public IConfig {
public:
    static Config& instance();

    ISoundProcessingConfig& soundProcessing() override;
    IMinidumpCreationConfig& minidumpCreation() override;

    std::int32_t maxAllowedCutPrecharge() const override;
    void setMaxAllowedCutPrecharge(std::int32_t editUnits) override;
    bool disableEssenceParserValidation() const override;
    void setDisableEssenceParserValidation(bool disable) override;
    bool allowSilenceAudioTrackPatchInFileEdit() const override;
    void setAllowSilenceAudioTrackPatchInFileEdit(bool allow) override;

    /// Resets the sound and crash-dump settings. The other three values stay as they are.
    void clear();

    /// Takes the values that a settings document names.
    void load(const ConfigValues& values);

private:
    Config();
    ~Config();

    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Utilities

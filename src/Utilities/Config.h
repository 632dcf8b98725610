#pragma once

#include "Kiv/XML/XMLForward.h"

#include <Vantrel/IConfig.h>

#include <memory>

namespace Vantrel::Utilities {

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

    /// Takes the values that the root element of a settings document names.
    void load(const xercesc::DOMElement& root);

private:
    Config();
    ~Config();

    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Utilities

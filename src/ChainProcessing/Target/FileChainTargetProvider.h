#pragma once

#include "ChainProcessing/Target/BaseChainTargetProvider.h"
#include "PresetsAndOverrides/Parameters.h"

#include <Vantrel/FileBasedAsset.h>

namespace Vantrel::ChainProcessing {

/// The base of providers whose target is a `FileBasedAsset`.
class FileChainTargetProvider : public BaseChainTargetProvider {
public:
    /// Throws `InvalidFormat` for any other asset, and what the parser throws for bad presets.
    void setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
               const MediaParameters& mediaParameters) override;

protected:
    /// The name is for messages.
    explicit FileChainTargetProvider(const wchar_t* className) : m_className(className) {}

    /// These three throw `InvalidState` before `setup`.
    void requireSetUp() const;
    const MediaSessionInternal& session() const;
    const FileBasedAsset& targetAsset() const;

    /// The sound layout that the target's presets ask for, or null.
    const PresetsAndOverrides::TargetAudioChannelStructure* audioPreset() const;
    bool hasTemplate(PresetsAndOverrides::ContainerTemplate containerTemplate) const;
    /// Whether the presets hold any container constraint, a template or another.
    bool hasContainerConstraints() const { return m_presets && !m_presets->m_containerConstraints.empty(); }

private:
    const wchar_t* const m_className;
    const MediaSessionInternal* m_session = nullptr;
    const FileBasedAsset* m_targetAsset = nullptr;
    PresetsAndOverrides::TargetPresets_const_ptr m_presets;
};

} // namespace Vantrel::ChainProcessing

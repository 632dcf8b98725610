/*
 * Holds what providers for file targets share: the checked asset, the session and the presets
 * parsed from the asset. `setup` fills all three, and derived classes reach them through the
 * protected accessors. Those for the session and the asset throw before `setup`, while the preset
 * queries simply find nothing.
 */
#include "ChainProcessing/Target/FileChainTargetProvider.h"

#include "Kiv/Assert.h"
#include "PresetsAndOverrides/DocumentParser.h"
#include "PresetsAndOverrides/Utilities.h"

namespace Vantrel::ChainProcessing {

using namespace PresetsAndOverrides;

void FileChainTargetProvider::setup(const MediaSessionInternal& session, const IMediaAsset& targetAsset,
                                    const MediaParameters&)
{
    const auto* const fileBasedAsset = dynamic_cast<const FileBasedAsset*>(&targetAsset);
    KIV_ENFORCE(fileBasedAsset != nullptr, InvalidFormat, m_className << L" requires a FileBasedAsset as an input.");
    // Parsed before the pointers are stored: if the parser throws in a first `setup`,
    // `m_targetAsset` is still null and `requireSetUp` goes on refusing.
    m_presets = DocumentParser::presetsOf(*fileBasedAsset);
    m_session = &session;
    m_targetAsset = fileBasedAsset;
}

void FileChainTargetProvider::requireSetUp() const
{
    KIV_ENFORCE(m_targetAsset != nullptr, InvalidState, m_className << L" has not yet been set up.");
}

const MediaSessionInternal& FileChainTargetProvider::session() const
{
    requireSetUp();
    return *m_session;
}

const FileBasedAsset& FileChainTargetProvider::targetAsset() const
{
    requireSetUp();
    return *m_targetAsset;
}

const TargetAudioChannelStructure* FileChainTargetProvider::audioPreset() const
{
    // Null has two causes that a caller cannot tell apart: no presets at all, or presets without a
    // sound layout.
    return m_presets ? PresetsAndOverrides::Utilities::findAudioPresets(*m_presets).get() : nullptr;
}

bool FileChainTargetProvider::hasTemplate(ContainerTemplate containerTemplate) const
{
    return m_presets && PresetsAndOverrides::Utilities::hasContainerConstraintTemplate(
                            m_presets->m_containerConstraints, containerTemplate);
}

} // namespace Vantrel::ChainProcessing

#pragma once

#include "Kiv/Utilities/StringHelper.h"
#include "Model/MultiChannelAudioInfo.h"

namespace Vantrel::Handlers::Sound {

/// Copies the optional fields of an MCA label sub-descriptor into its description. The MXF and the AAF layer each
/// have their own descriptor class with the same accessors; the required fields are left to the caller, since the two
/// readers treat their absence differently.
template <class Descriptor>
void copyOptionalMCALabelFields(const Descriptor& descriptor, MCALabelInfo& label)
{
    label.m_mcaTagName = descriptor.mcaTagName();
    label.m_mcaChannelID = descriptor.mcaChannelID();
    if (const auto language = descriptor.rfc5646SpokenLanguage())
        label.m_rfc5646SpokenLanguage = Kiv::Utilities::StringHelper::stringToWstring(*language);
    label.m_mcaTitle = descriptor.mcaTitle();
    label.m_mcaTitleVersion = descriptor.mcaTitleVersion();
    label.m_mcaTitleSubVersion = descriptor.mcaTitleSubVersion();
    label.m_mcaEpisode = descriptor.mcaEpisode();
    label.m_mcaPartitionKind = descriptor.mcaPartitionKind();
    label.m_mcaPartitionNumber = descriptor.mcaPartitionNumber();
    label.m_mcaAudioContentKind = descriptor.mcaAudioContentKind();
    label.m_mcaAudioElementKind = descriptor.mcaAudioElementKind();
}

} // namespace Vantrel::Handlers::Sound

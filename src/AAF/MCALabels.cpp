/*
 * Copies the fields that all kinds of multichannel-audio label share from the model into a
 * sub-descriptor, while links between labels are left to the caller, which knows the concrete
 * class.
 */
#include "AAF/AAFCreatorUtilities.h"

#include "Kiv/Utilities/StringHelper.h"
#include "Model/MCALabelInfo.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"

namespace Vantrel::AAF::AAFCreatorUtilities {

void fillMCALabelSubDescriptor(const MCALabelInfo& label, MXF::SDK::Metadata::Structural::MCALabelSubDescriptor& target)
{
    target.mcaLabelDictionaryID(label.m_mcaLabelDictionaryID);
    target.mcaLinkID(label.m_mcaLinkID);
    target.mcaTagSymbol(label.m_mcaTagSymbol);
    target.mcaTagName(label.m_mcaTagName);
    target.mcaChannelID(label.m_mcaChannelID);
    // Converted from a wide to a narrow string, unlike its neighbours, and set only when present
    // because the conversion needs an actual string.
    if (const auto& language = label.m_rfc5646SpokenLanguage)
        target.rfc5646SpokenLanguage(Kiv::Utilities::StringHelper::wstringToString(*language));
    target.mcaTitle(label.m_mcaTitle);
    target.mcaTitleVersion(label.m_mcaTitleVersion);
    target.mcaTitleSubVersion(label.m_mcaTitleSubVersion);
    target.mcaEpisode(label.m_mcaEpisode);
    target.mcaPartitionKind(label.m_mcaPartitionKind);
    target.mcaPartitionNumber(label.m_mcaPartitionNumber);
    target.mcaAudioContentKind(label.m_mcaAudioContentKind);
    target.mcaAudioElementKind(label.m_mcaAudioElementKind);
}

} // namespace Vantrel::AAF::AAFCreatorUtilities

#pragma once

#include "Kiv/ISerializable.h"
#include "Kiv/XML/XMLForward.h"
#include "platform/MXF/Types/UUID.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel {

/// What the three kinds of multichannel-audio label (ST 377-4) have in common. Channels point at their soundfield
/// group, and those at their groups, by link id.
class MCALabelInfo : public Kiv::ISerializable {
public:
    /// Both identifiers are all zero.
    MCALabelInfo() = default;
    MCALabelInfo(const MXF::SDK::Types::UniversalLabel& dictionaryID, const MXF::SDK::Types::UUID& linkID,
                 std::wstring tagSymbol);

    void store(Kiv::ISerializer& serializer) const override;
    virtual void load(const xercesc::DOMElement& element);

    /// Compares the fields of this label's dynamic type.
    bool operator==(const MCALabelInfo& other) const { return equals(other); }

    MXF::SDK::Types::UniversalLabel m_mcaLabelDictionaryID{}; ///< The registered meaning of the label.
    MXF::SDK::Types::UUID m_mcaLinkID{};                      ///< The identity of this instance.
    std::wstring m_mcaTagSymbol;
    std::optional<std::wstring> m_mcaTagName;
    std::optional<std::uint32_t> m_mcaChannelID; ///< The channel's number within its essence, counted from 1.
    std::optional<std::wstring> m_rfc5646SpokenLanguage;
    std::optional<std::wstring> m_mcaTitle;
    std::optional<std::wstring> m_mcaTitleVersion;
    std::optional<std::wstring> m_mcaTitleSubVersion;
    std::optional<std::wstring> m_mcaEpisode;
    std::optional<std::wstring> m_mcaPartitionKind;
    std::optional<std::wstring> m_mcaPartitionNumber;
    std::optional<std::wstring> m_mcaAudioContentKind;
    std::optional<std::wstring> m_mcaAudioElementKind;

private:
    virtual bool equals(const MCALabelInfo& other) const = 0;
};

/// The label of one audio channel.
class MCAAudioChannel final : public MCALabelInfo {
public:
    using MCALabelInfo::MCALabelInfo;

    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    std::optional<MXF::SDK::Types::UUID> m_soundfieldGroupLinkID;

private:
    bool equals(const MCALabelInfo& other) const override;
};

/// The label of channels that are played together, such as a 5.1 mix.
class MCASoundfieldGroup final : public MCALabelInfo {
public:
    using MCALabelInfo::MCALabelInfo;

    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    std::vector<MXF::SDK::Types::UUID> m_groupOfSoundfieldGroupsLinkID;

private:
    bool equals(const MCALabelInfo& other) const override;
};

/// The label of soundfield groups that are transmitted together.
class MCAGroupOfSoundfieldGroups final : public MCALabelInfo {
public:
    using MCALabelInfo::MCALabelInfo;

private:
    bool equals(const MCALabelInfo& other) const override;
};

} // namespace Vantrel

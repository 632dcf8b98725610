#pragma once

#include "Model/PhysicalSourceTrackInfo.h"
#include "platform/MXF/Types/UMID32.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel {

/// The physical source of an asset: the package that stands for the tape or file it was first captured from.
class SourceInfo final : public Kiv::ISerializable {
public:
    enum DescriptorType : std::int32_t {
        TapeDescriptor = 0,
        ImportDescriptor = 1,
    };

    SourceInfo();
    SourceInfo(const SourceInfo& other);
    /// Merges: copies of the other's tracks are appended to those already held, and this timecode track stays when
    /// the other has none. To replace the tracks, clear them first.
    SourceInfo& operator=(const SourceInfo& other);

    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element);

    /// The timecode track takes no part.
    bool operator==(const SourceInfo& other) const;

    std::optional<MXF::SDK::Types::UMID32> m_physicalSourceID;
    std::optional<std::wstring> m_physicalSourceName;
    DescriptorType m_physicalSourceDescriptor = ImportDescriptor;
    /// The source's timecode track, or the one that a physical source made from the media would get.
    std::shared_ptr<PhysicalSourceTimecodeTrackInfo> m_physicalSourceTimecodeTrack;
    /// In the order of the asset's tracks.
    std::vector<std::shared_ptr<PhysicalSourceTrackInfo>> m_physicalSourceTracks;
};

} // namespace Vantrel

template <>
const Kiv::Basic::EnumTable<Vantrel::SourceInfo::DescriptorType>
    Kiv::Basic::EnumToStringMap<Vantrel::SourceInfo::DescriptorType>::s_instance;

#pragma once

#include "Model/EssenceTrackInfo.h"
#include "Model/SourceInfo.h"

#include <Vantrel/AssetKind.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantrel {

/// One user comment of an asset.
struct TaggedValue {
    TaggedValue() = default;
    TaggedValue(std::wstring tag, std::wstring value) : m_tag(std::move(tag)), m_value(std::move(value)) {}

    bool operator==(const TaggedValue&) const = default;

    std::wstring m_tag;
    std::wstring m_value;
};

/// The complete description of one media asset.
///
/// An extractor builds it, the handlers fix it in place, and from then on it travels behind a pointer to const, to be
/// read by any thread. A copy owns copies of the tracks; only the multichannel-audio labels stay shared.
class AssetInfo final : public Kiv::ISerializable {
public:
    AssetInfo();
    AssetInfo(const AssetInfo& other);
    AssetInfo& operator=(const AssetInfo&) = delete;
    ~AssetInfo() override;

    /// Writes the children of the root element. Throws `NotEnoughData` while the start timecode is not defined.
    void store(Kiv::ISerializer& serializer) const override;
    /// Fills a freshly constructed object from the root element.
    void load(const xercesc::DOMElement& element);

    bool operator==(const AssetInfo& other) const;
    /// One line for each field that differs; empty for equal assets.
    std::wstring dumpDifferences(const AssetInfo& other) const;

    AssetInfo_ptr clone() const;

    AssetKind m_containerKind = AssetKind::UNKNOWN_MEDIA_ASSET;
    /// The playout duration in seconds; -1 when it is not known.
    MXF::SDK::Templates::Rational<long long> m_duration{-1, 1};
    std::vector<EssenceTrackInfo_ptr> m_tracks;
    MXF::SDK::Utils::TimeCode m_startTimecode;
    SourceInfo m_sourceInfo;
    /// The labels of all sound tracks; null when there are none.
    std::shared_ptr<MultiChannelAudioInfo> m_multiChannelAudioInfo;
    std::optional<std::wstring> m_mediaContainer;
    std::optional<MXF::SDK::Types::UUID> m_mediaContainerGUID;
    std::vector<TaggedValue> m_taggedValues;
    std::optional<MXF::SDK::Types::UMID32> m_materialID;
    std::optional<std::wstring> m_materialName;
};

/// The element that stands for a track's class in asset-information documents: "PictureTrack", "SoundTrack",
/// "DataTrack" or "CompoundTrack". Throws `NotEnoughData` for a null track or another class.
const wchar_t* trackElementName(const EssenceTrackInfo* track);

/// A new track of the class that the element's name stands for, loaded from it. Throws `ParseError` for a name that
/// stands for no class of track.
EssenceTrackInfo_ptr loadTrackElement(const xercesc::DOMElement& element);

} // namespace Vantrel

template <>
const Kiv::Basic::EnumTable<Vantrel::AssetKind> Kiv::Basic::EnumToStringMap<Vantrel::AssetKind>::s_instance;

#pragma once

#include "platform/Codecs/Kestrix/Node.h"

#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace Vantrel::Processors {

/// What Kestrix needs to find an encoder: the key of one of its presets, and a description of the essence.
template <class TrackInfoType>
class AbstractKXPreset {
public:
    explicit AbstractKXPreset(std::string_view preset) : m_preset(preset) {}
    virtual ~AbstractKXPreset() = default;

    virtual NIBPtr<codecs::IKXNode> createEncodeProfileQuery(const TrackInfoType& track) const = 0;

    const std::string_view m_preset; ///< Points to a literal.
};

/// The condition under which a preset of a group serves a track.
template <class TrackInfoType>
class AbstractKXPresetLookupKey {
public:
    virtual ~AbstractKXPresetLookupKey() = default;

    virtual bool matches(const TrackInfoType& track) const = 0;

protected:
    /// A property that either side leaves open agrees with anything.
    template <class T>
    static bool agree(const T& ofKey, const T& ofTrack, const T& open = {})
    {
        return ofKey == open || ofTrack == open || ofKey == ofTrack;
    }
};

/// The presets of one label base: either one for every track, or several with a condition each.
template <class TrackInfoType>
struct KXPresetGroupEntry {
    using Preset_ptr = std::shared_ptr<const AbstractKXPreset<TrackInfoType>>;
    using Key_ptr = std::shared_ptr<const AbstractKXPresetLookupKey<TrackInfoType>>;

    template <class Key, class Preset>
    void push_back(const Key& key, const Preset& preset)
    {
        m_lookups.emplace_back(std::make_shared<Key>(key), std::make_shared<Preset>(preset));
    }

    /// The first that serves the track, or null.
    Preset_ptr find(const TrackInfoType& track) const
    {
        if (m_singlePreset)
            return m_singlePreset;
        for (const auto& [key, preset] : m_lookups) {
            if (key->matches(track))
                return preset;
        }
        return nullptr;
    }

    Preset_ptr m_singlePreset;
    std::vector<std::pair<Key_ptr, Preset_ptr>> m_lookups;
};

/// By the base of an encoding label; the names point to literals.
template <class TrackInfoType>
using KXPresetMap = std::map<std::wstring_view, KXPresetGroupEntry<TrackInfoType>>;

} // namespace Vantrel::Processors

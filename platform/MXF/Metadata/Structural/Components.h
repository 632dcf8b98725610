#pragma once

#include "platform/MXF/Metadata/MetadataSet.h"

namespace MXF::SDK::Metadata::Structural {

class GenericPackage;

/// A named value: a user comment or an attribute.
class TaggedValue : public MetadataSet {
public:
    static constexpr std::string_view symbol = "TaggedValue";
    using MetadataSet::MetadataSet;

    Property<std::wstring> name{this, "Tag"};
    Property<Types::DataStream> indirectValue{this, "IndirectValue"}; ///< Byte order, type label and value.
};

/// A stretch of a track.
class StructuralComponent : public MetadataSet {
public:
    static constexpr std::string_view symbol = "Component";
    using MetadataSet::MetadataSet;

    Property<Types::UniversalLabel> dataDefinition{this, "ComponentDataDefinition"};
    Property<std::int64_t> duration{this, "ComponentLength"}; ///< In edit units of the track, -1 while unknown.
    References<TaggedValue> userComments{this, "ComponentUserComments"};
    References<TaggedValue> attributes{this, "ComponentAttributes"};
};

/// Components that follow each other.
class Sequence : public StructuralComponent {
public:
    static constexpr std::string_view symbol = "Sequence";
    using StructuralComponent::StructuralComponent;

    References<StructuralComponent> structuralComponents{this, "ComponentObjects"};

    std::size_t structuralComponentsCount() const { return structuralComponents.count(); }
    StructuralComponent* structuralComponent(std::size_t index) const { return structuralComponents(index); }
};

/// A stretch of a track of another package. The null package UID ends the chain of references.
class SourceClip : public StructuralComponent {
public:
    static constexpr std::string_view symbol = "SourceClip";
    using StructuralComponent::StructuralComponent;

    Property<Types::UMID32> sourcePackageUID{this, "SourcePackageID"};
    Property<std::uint32_t> sourceTrack{this, "SourceTrackID"};
    Property<std::int64_t> startPosition{this, "StartPosition"};
    ArrayProperty<std::uint32_t> channelIDs{this, "ChannelIDs"};
    ArrayProperty<std::uint32_t> monoSourceTrackIDs{this, "MonoSourceTrackIDs"}; ///< One source track for each channel.

    /// The referenced package, if this metadata holds it.
    GenericPackage* sourcePackage() const;
    void sourcePackage(const GenericPackage& package);
};

/// A stretch of continuous timecode.
class TimecodeComponent : public StructuralComponent {
public:
    static constexpr std::string_view symbol = "Timecode";
    using StructuralComponent::StructuralComponent;

    Property<std::uint16_t> roundedTimecodeBase{this, "FramesPerSecond"};
    Property<std::int64_t> startTimecode{this, "StartTimecode"};
    Property<bool> dropFrame{this, "DropFrame"};
};

/// A stretch without content.
class Filler : public StructuralComponent {
public:
    static constexpr std::string_view symbol = "Filler";
    using StructuralComponent::StructuralComponent;
};

} // namespace MXF::SDK::Metadata::Structural

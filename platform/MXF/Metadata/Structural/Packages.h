#pragma once

#include "platform/MXF/Metadata/Structural/Components.h"
#include "platform/MXF/Metadata/Structural/Descriptors.h"

namespace MXF::SDK::Metadata::Structural {

/// What timeline, event and static tracks have in common.
class Track : public MetadataSet {
public:
    static constexpr std::string_view symbol = "Track";
    using MetadataSet::MetadataSet;

    Property<std::uint32_t> trackID{this, "TrackID"};
    Property<std::uint32_t> trackNumber{
        this, "EssenceTrackNumber"}; ///< In a file package, the last four bytes of the element key.
    Property<std::wstring> name{this, "TrackName"};
    Reference<Sequence> sequence{this, "TrackSegment"};
    Reference<StructuralComponent> segment{this, "TrackSegment"}; ///< The same, for AAF allows any component here.
};

/// A track whose components follow each other without gaps.
class TimelineTrack : public Track {
public:
    static constexpr std::string_view symbol = "TimelineTrack";
    using Track::Track;

    Property<Templates::Rational32> editRate{this, "EditRate"};
    Property<std::int64_t> origin{this, "Origin"}; ///< The edit units that are stored before position 0.
};

/// A track whose components carry their own positions.
class EventTrack : public Track {
public:
    static constexpr std::string_view symbol = "EventTrack";
    using Track::Track;

    Property<Templates::Rational32> editRate{this, "EventTrackEditRate"};
    Property<std::int64_t> origin{this, "EventTrackOrigin"};
};

/// A track without time.
class StaticTrack : public Track {
public:
    static constexpr std::string_view symbol = "StaticTrack";
    using Track::Track;
};

/// Tracks that belong together, under one identity.
class GenericPackage : public MetadataSet {
public:
    static constexpr std::string_view symbol = "Package";
    using MetadataSet::MetadataSet;

    Property<Types::UMID32> packageUID{this, "PackageID"};
    Property<std::wstring> name{this, "PackageName"};
    Property<Types::TimeStamp> creationDate{this, "CreationTime"};
    Property<Types::TimeStamp> modifiedDate{this, "PackageLastModified"};
    References<Track> tracks{this, "PackageTracks"};
    References<TaggedValue> userComments{this, "PackageUserComments"};
    References<TaggedValue> attributes{this, "PackageAttributes"};
    Property<Types::UniversalLabel> usage{this, "PackageUsage"};

    std::size_t tracksCount() const { return tracks.count(); }
    Track* track(std::size_t index) const { return tracks(index); }

    /// Null if there is none.
    Track* trackByID(std::uint32_t trackID) const;
};

/// The output timeline of a file.
class MaterialPackage : public GenericPackage {
public:
    static constexpr std::string_view symbol = "MaterialPackage";
    using GenericPackage::GenericPackage;
};

/// An edit of material packages, as AAF files hold it.
class CompositionPackage : public GenericPackage {
public:
    static constexpr std::string_view symbol = "CompositionPackage";
    using GenericPackage::GenericPackage;
};

/// Stored essence (a file package) or the place it came from (a physical package).
class SourcePackage : public GenericPackage {
public:
    static constexpr std::string_view symbol = "SourcePackage";
    using GenericPackage::GenericPackage;

    Reference<GenericDescriptor> descriptor{this, "EssenceDescription"};
};

} // namespace MXF::SDK::Metadata::Structural

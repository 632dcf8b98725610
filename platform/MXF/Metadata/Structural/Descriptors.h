#pragma once

#include "platform/MXF/Metadata/MetadataSet.h"

namespace MXF::SDK::Metadata::Structural {

namespace Visitors {
class NullMetadataSetVisitor;
}

/// Where essence outside the file is found.
class Locator : public MetadataSet {
public:
    static constexpr std::string_view symbol = "Locator";
    using MetadataSet::MetadataSet;
};

/// A location that a machine can follow.
class NetworkLocator : public Locator {
public:
    static constexpr std::string_view symbol = "NetworkLocator";
    using Locator::Locator;

    Property<std::wstring> url{this, "URL"};
};

/// A location for people to read.
class TextLocator : public Locator {
public:
    static constexpr std::string_view symbol = "TextLocator";
    using Locator::Locator;

    Property<std::wstring> name{this, "LocationName"};
};

/// Further properties of the descriptor that links it.
class SubDescriptor : public MetadataSet {
public:
    static constexpr std::string_view symbol = "SubDescriptor";
    using MetadataSet::MetadataSet;

    /// Calls the visitor's operation for the class of this set, if it has one.
    void accept(Visitors::NullMetadataSetVisitor& visitor) const;
};

/// What a source package holds or stands for.
class GenericDescriptor : public MetadataSet {
public:
    static constexpr std::string_view symbol = "EssenceDescriptor";
    using MetadataSet::MetadataSet;

    References<Locator> locators{this, "Locators"};
    References<SubDescriptor> linkedSubDescriptors{this, "SubDescriptors"};

    std::size_t linkedSubDescriptorsCount() const { return linkedSubDescriptors.count(); }
    SubDescriptor* linkedSubDescriptor(std::size_t index) const { return linkedSubDescriptors(index); }
    void addLinkedSubDescriptor(std::size_t index, const SubDescriptor& added)
    {
        linkedSubDescriptors.insert(index, added);
    }
};

/// Stored essence.
class FileDescriptor : public GenericDescriptor {
public:
    static constexpr std::string_view symbol = "FileDescriptor";
    using GenericDescriptor::GenericDescriptor;

    Property<std::uint32_t> linkedTrack{this, "LinkedTrackID"};
    Property<Templates::Rational32> sampleRate{this, "SampleRate"};
    Property<std::int64_t> containerDuration{this, "EssenceLength"}; ///< In units of the sample rate.
    Property<Types::UniversalLabel> essenceContainer{this, "ContainerFormat"};
    Property<Types::UniversalLabel> codec{this, "Codec"};
    Property<std::wstring> zuvoMediaContainer{this, "ZuvoMediaContainer"};
    Property<Types::UUID> zuvoMediaContainerGUID{this, "ZuvoMediaContainerGUID"};
};

/// An essence container with several tracks.
class MultipleDescriptor : public FileDescriptor {
public:
    static constexpr std::string_view symbol = "MultipleDescriptor";
    using FileDescriptor::FileDescriptor;

    References<FileDescriptor> subDescriptors{this, "FileDescriptors"};
};

/// Essence that is neither picture nor sound.
class GenericDataEssenceDescriptor : public FileDescriptor {
public:
    static constexpr std::string_view symbol = "DataEssenceDescriptor";
    using FileDescriptor::FileDescriptor;

    Property<Types::UniversalLabel> dataEssenceCoding{this, "DataEssenceCoding"};
};

/// Ancillary packets (ST 436).
class ANCPacketsDescriptor : public GenericDataEssenceDescriptor {
public:
    static constexpr std::string_view symbol = "ANCDataDescriptor";
    using GenericDataEssenceDescriptor::GenericDataEssenceDescriptor;
};

/// Lines of the vertical blanking interval (ST 436).
class VBIDataDescriptor : public GenericDataEssenceDescriptor {
public:
    static constexpr std::string_view symbol = "VBIDataDescriptor";
    using GenericDataEssenceDescriptor::GenericDataEssenceDescriptor;
};

/// A source outside any essence container. Tape and film count as such, though the register lists them beside it.
class PhysicalDescriptor : public GenericDescriptor {
public:
    static constexpr std::string_view symbol = "PhysicalDescriptor";
    using GenericDescriptor::GenericDescriptor;
};

/// A file from which the material was imported.
class ImportDescriptor : public PhysicalDescriptor {
public:
    static constexpr std::string_view symbol = "ImportDescriptor";
    using PhysicalDescriptor::PhysicalDescriptor;
};

/// A tape from which the material was captured.
class TapeDescriptor : public PhysicalDescriptor {
public:
    static constexpr std::string_view symbol = "TapeDescriptor";
    using PhysicalDescriptor::PhysicalDescriptor;
};

/// A film from which the material was scanned.
class FilmDescriptor : public PhysicalDescriptor {
public:
    static constexpr std::string_view symbol = "FilmDescriptor";
    using PhysicalDescriptor::PhysicalDescriptor;
};

} // namespace MXF::SDK::Metadata::Structural

#pragma once

#include "platform/MXF/Metadata/Structural/Packages.h"

namespace MXF::SDK::Metadata::Structural {

/// The application that wrote one generation of a file.
class Identification : public MetadataSet {
public:
    static constexpr std::string_view symbol = "Identification";
    using MetadataSet::MetadataSet;

    Property<std::wstring> companyName{this, "ApplicationSupplierName"};
    Property<std::wstring> productName{this, "ApplicationName"};
    Property<Types::ProductVersion> productVersion{this, "ApplicationVersion"};
    Property<std::wstring> versionString{this, "ApplicationVersionString"};
    Property<Types::UUID> productUID{this, "ApplicationProductID"};
    Property<Types::UUID> thisGenerationUID{this, "GenerationID"};
    Property<Types::TimeStamp> modifiedDate{this, "FileModificationDate"};
    Property<Types::ProductVersion> toolkitVersion{this, "ToolkitVersion"};
    Property<std::wstring> platform{this, "ApplicationPlatform"};
};

/// Ties a file package to the streams that hold its essence and its index.
class EssenceContainerData : public MetadataSet {
public:
    static constexpr std::string_view symbol = "EssenceData";
    using MetadataSet::MetadataSet;

    Property<Types::UMID32> linkedPackageUID{this, "LinkedPackageID"};
    Property<std::uint32_t> bodySID{this, "EssenceStreamID"};
    Property<std::uint32_t> indexSID{this, "IndexStreamID"};
    Property<bool> precedingIndexTable{this, "PrecedingIndexTable"};
    Property<bool> singularPartitionUsage{this, "SingularPartitionUsage"};
    Property<bool> followingIndexTable{this, "FollowingIndexTable"};
    Property<bool> isSparse{this, "IsSparse"};

    /// Null if this metadata does not hold it.
    GenericPackage* linkedPackage() const;
};

/// All packages and essence containers of a file.
class ContentStorage : public MetadataSet {
public:
    static constexpr std::string_view symbol = "ContentStorage";
    using MetadataSet::MetadataSet;

    References<GenericPackage> packages{this, "Packages"};
    References<EssenceContainerData> essenceContainers{this, "EssenceDataObjects"};

    void appendPackage(const GenericPackage& package) { packages.append(package); }

    /// Null if there is none.
    GenericPackage* package(const Types::UMID32& packageUID) const;
    EssenceContainerData* essenceContainerData(const Types::UMID32& packageUID) const;
};

/// The root of header metadata.
class Preface : public MetadataSet {
public:
    static constexpr std::string_view symbol = "Preface";
    using MetadataSet::MetadataSet;

    Property<Types::TimeStamp> lastModifiedDate{this, "FileLastModified"};
    Property<Types::Version> version{this, "FormatVersion"};
    Property<std::uint32_t> objectModelVersion{this, "ObjectModelVersion"};
    Reference<GenericPackage> primaryPackage{this, "PrimaryPackage"};
    References<Identification> identifications{this, "IdentificationList"};
    Reference<ContentStorage> contentStorage{this, "ContentStorageObject"};
    Property<Types::UniversalLabel> operationalPattern{this, "OperationalPattern"};
    ArrayProperty<Types::UniversalLabel> essenceContainers{this, "EssenceContainers"};
    ArrayProperty<Types::UniversalLabel> dmSchemes{this, "DescriptiveSchemes"};
    ArrayProperty<Types::UniversalLabel> conformsToSpecifications{this, "ConformsToSpecifications"};
    Property<bool> isRIPPresent{this, "IsRIPPresent"};

    std::size_t identificationsCount() const { return identifications.count(); }
    void addIdentification(std::size_t index, const Identification& added) { identifications.insert(index, added); }
};

} // namespace MXF::SDK::Metadata::Structural

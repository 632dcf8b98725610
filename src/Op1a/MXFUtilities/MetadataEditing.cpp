/*
 * Edits header metadata that is already in memory, before it is written out. editMetadata()
 * appends physical source information first and then lets a FileMetaUpdater write the overrides
 * into the descriptors of the source packages that the material package plays. The other functions
 * stand alone: they replace a package's identity, make an identification set, or derive the source
 * package's start timecode from the material package's. The sets are changed in place, and nothing
 * is rolled back if a later step throws.
 */
#include "Op1a/MXFUtilities/MetadataEditing.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "MediaAssets/UserProductInfoImpl.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "Op1a/MXFUtilities/PhysicalSource.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Utilities/MXFSDKInitializer.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Types/Factories.h"

namespace Vantrel::Op1a::MXFUtilities {

using namespace Structural;
using namespace MXF::SDK::Types;
using namespace PresetsAndOverrides;

namespace {

// Numbers of one byte are promoted to int by std::to_wstring, so they are logged as digits and not
// as a character. A further overload of logText() must stand above FileMetaUpdater: the call in
// the template update() finds only functions declared before it or in the namespace of the
// argument's type.
std::wstring logText(std::integral auto number)
{
    return std::to_wstring(number);
}

std::wstring logText(const Rational32& ratio)
{
    return KIV_TEXT(ratio);
}

std::wstring logText(const UniversalLabel& label)
{
    return Kiv::Utilities::StringHelper::encodeHex<wchar_t>(label.rawBuffer(), label.size(), L'.');
}

/// Writes the values of overrides into the essence descriptors of a file.
class FileMetaUpdater {
public:
    // Collects the descriptors once, so that all modifiers work on the same list. A multiple
    // descriptor is replaced by its parts: one with a picture and two sound descriptors gives
    // three entries and is not itself listed. A package without a descriptor leaves a null entry,
    // which the cast in update() passes over.
    FileMetaUpdater(const PartitionMetadata& metadata, const Preface& preface)
    {
        // The packages come as a set, so a package that several tracks play adds its descriptors
        // only once. The query throws if a played source package is not in the metadata.
        for (const SourcePackage* package : getTopLevelSourcePackages(metadata, preface)) {
            if (const auto* multiple = dynamic_cast<MultipleDescriptor*>(package->descriptor())) {
                for (FileDescriptor* subDescriptor : multiple->subDescriptors())
                    m_descriptors.push_back(subDescriptor);
            } else {
                m_descriptors.push_back(package->descriptor());
            }
        }
    }

    // The class of the modifier decides which descriptors it can reach. A null modifier fails
    // every cast and changes nothing.
    void apply(const TrackInfoModifier* modifier)
    {
        if (const auto* picture = dynamic_cast<const PictureTrackInfoModifier*>(modifier))
            applyToPictures(*picture);
        else if (const auto* sound = dynamic_cast<const SoundTrackInfoModifier*>(modifier))
            applyToSound(*sound);

        const auto* dataModifier = dynamic_cast<const DataTrackInfoModifier*>(modifier);
        KIV_ENFORCE(dataModifier == nullptr, NotImplemented,
                    L"Providing a ModificationScope to Data tracks in MetadataOverrides is not yet supported.");
    }

    bool changed() const { return m_changed; }

private:
    void applyToPictures(const PictureTrackInfoModifier& modifier)
    {
        using Picture = GenericPictureEssenceDescriptor;
        using CDCI = CDCIEssenceDescriptor;
        using RGBA = RGBAEssenceDescriptor;

        // The checks come before the first update(), so a modifier that is refused here has not
        // been applied in part.
        KIV_ENFORCE(!modifier.m_modificationScope, NotImplemented,
                    L"Providing a ModificationScope to PictureTrackInfo MetadataOverrides is not yet supported.");
        KIV_ENFORCE(!modifier.m_pictureEssenceEncoding, NotImplemented,
                    L"Modifying PictureEssenceCoding via PictureTrackInfo MetadataOverrides is not yet supported.");

        update(&Picture::activeFormatDescriptor, L"ActiveFormatDescriptor", modifier.m_activeFormatDescriptor);
        update(&Picture::captureGamma, L"TransferCharacteristic", modifier.m_transferCharacteristic);
        update(&Picture::codingEquations, L"CodingEquations", modifier.m_codingEquations);
        update(&Picture::colorPrimaries, L"ColorPrimaries", modifier.m_colorPrimaries);
        update(&Picture::aspectRatio, L"AspectRatio", modifier.m_imageAspectRatio);
        // The two kinds of descriptor keep the reference levels under different properties. The
        // value goes to the CDCI descriptors, and only if none of them took it to the RGBA ones.
        // Without a value both calls do nothing.
        if (!update(&CDCI::blackRefLevel, L"BlackRefLevel", modifier.m_minRefLevel))
            update(&RGBA::componentMinRef, L"ComponentMinRef", modifier.m_minRefLevel);
        if (!update(&CDCI::whiteRefLevel, L"WhiteRefLevel", modifier.m_maxRefLevel))
            update(&RGBA::componentMaxRef, L"ComponentMaxRef", modifier.m_maxRefLevel);
        update(&CDCI::colorRange, L"ColorRange", modifier.m_colorRange);
        update(&RGBA::alphaMinRef, L"AlphaMinRefLevel", modifier.m_alphaMinRef);
        update(&RGBA::alphaMaxRef, L"AlphaMaxRefLevel", modifier.m_alphaMaxRef);
        update(&CDCI::colorSiting, L"ColorSiting", modifier.m_colorSiting);
    }

    void applyToSound(const SoundTrackInfoModifier& modifier)
    {
        // As for pictures, everything that cannot be applied is refused before the first property
        // is written.
        KIV_ENFORCE(!modifier.m_modificationScope, NotImplemented,
                    L"Providing a ModificationScope to SoundTrackInfo MetadataOverrides is not yet supported.");
        KIV_ENFORCE(!modifier.m_soundEssenceEncoding, NotImplemented,
                    L"Modifying SoundEssenceEncoding via SoundTrackInfo MetadataOverrides is not yet supported.");
        KIV_ENFORCE(!modifier.m_soundEssenceWrapping, NotImplemented,
                    L"Modifying SoundEssenceWrapping via SoundTrackInfo MetadataOverrides is not yet supported.");

        update(&GenericSoundEssenceDescriptor::quantizationBits, L"QuantizationBits", modifier.m_quantizationBits);
        update(&GenericSoundEssenceDescriptor::audioRefLevel, L"AudioRefLevel", modifier.m_audioRefLevel);
    }

    /// Sets the property, if there is a value, in every descriptor that can have it. False if none was set.
    template <class Descriptor, class Property, class Value>
    bool update(Property Descriptor::*member, const wchar_t* name, const std::optional<Value>& value)
    {
        // Stays false both when the override is empty and when no descriptor is of the right
        // class; applyToPictures() uses this to choose between CDCI and RGBA.
        bool updated = false;
        for (GenericDescriptor* candidate : m_descriptors) {
            // Descriptor is deduced from the pointer to member, so the class that declares the
            // property selects the descriptors. A property of the generic picture class thus
            // reaches CDCI and RGBA descriptors alike, while sound descriptors are skipped.
            auto* descriptor = dynamic_cast<Descriptor*>(candidate);
            if (!descriptor || !value)
                continue;
            Property& property = descriptor->*member;
            if (const std::optional<Value> old = property()) {
                VANTREL_LOG_INFO(L"Replacing " << name << L" property from '" << logText(*old) << L"' with '"
                                               << logText(*value) << L"' as requested by the MetadataOverrides.");
            } else {
                VANTREL_LOG_INFO(L"Creating " << name << L" property with '" << logText(*value)
                                              << L"' as requested by the MetadataOverrides.");
            }
            // The value is known to be present here, so an override can set or replace a property
            // but not remove it. The change is recorded even if the new value equals the old one.
            property(value);
            updated = m_changed = true;
        }
        return updated;
    }

    // Not owned: these point into the metadata given to the constructor, which must outlive the
    // updater.
    std::vector<GenericDescriptor*> m_descriptors;
    // Covers all modifiers applied so far; once true it is not reset.
    bool m_changed = false;
};

// A constraint that is null or of another class fails the cast and counts as no request.
bool requestsPhysicalSource(const ContainerConstraint* constraint)
{
    const auto* named = dynamic_cast<const ContainerConstraintTemplate*>(constraint);
    return named && named->m_template == ContainerTemplate::ENCODE_ZUVO_PHYSICAL_SOURCE;
}

void encodePhysicalSource(PartitionMetadata& metadata, const AssetInfo& assetInfo, const MediaParameters* parameters)
{
    // The caller's asset info is const and stays as it is; the media parameters are filled into a
    // clone.
    const AssetInfo_ptr completed = assetInfo.clone();
    if (parameters)
        AssetInfoHandler::fillMediaParameters(*completed, *parameters);
    // A package with a physical descriptor may already be in the metadata, from the file itself.
    // It is kept, and the request only leaves a warning.
    if (getPhysicalSourcePackage(metadata))
        VANTREL_LOG_WARN(L"Ignoring request to Encode Zuvo Physical Source as the file already contains it.");
    else
        appendPhysicalSourceInformation(metadata, *completed);
}

} // namespace

bool editMetadata(PartitionMetadata& metadata, const AssetInfo_const_ptr& assetInfo,
                  const MediaParameters* mediaParameters, const SourceOverrides_const_ptr& sourceOverrides,
                  const TargetPresets_const_ptr& targetPresets)
{
    // Records the request and not its outcome, so the result is true even if the physical source
    // was already there.
    bool physicalSourceRequested = false;
    if (targetPresets && assetInfo) {
        for (const ContainerConstraint_ptr& constraint : targetPresets->m_containerConstraints) {
            if (requestsPhysicalSource(constraint.get())) {
                encodePhysicalSource(metadata, *assetInfo, mediaParameters);
                physicalSourceRequested = true;
            }
        }
    }
    // Leaving here matters for files without overrides: building the updater needs a preface, a
    // material package with essence tracks and every source package that they play, and throws if
    // one is missing.
    if (!sourceOverrides || sourceOverrides->m_trackParameters.m_trackInfoModifiers.empty())
        return physicalSourceRequested;

    FileMetaUpdater updater(metadata, getPreface(metadata));
    for (const TrackInfoModifier_ptr& modifier : sourceOverrides->m_trackParameters.m_trackInfoModifiers)
        updater.apply(modifier.get());
    return physicalSourceRequested || updater.changed();
}

// With a usable old identifier, replaceUMID() has to reach the package's own identifier as well as
// the references, since that branch does not set it. A package whose identifier is absent or null
// is given the new one directly, and no reference is touched.
void updatePackageID(PartitionMetadata& metadata, GenericPackage& package, const UMID32& newID)
{
    // The null identifier is no reference to this package: it ends every chain of references.
    if (const std::optional<UMID32> oldID = package.packageUID(); oldID && !oldID->isNull())
        metadata.replaceUMID(*oldID, newID);
    else
        package.packageUID(newID);
}

Identification& createIdentificationSet(PartitionMetadata& metadata, const UserProductInfoImpl& product,
                                        const std::optional<ProductVersion>& toolkitVersion, bool usePrefaceDate)
{
    const std::optional<TimeStamp> date =
        usePrefaceDate ? getPreface(metadata).lastModifiedDate() : Factories::TimeStamp::getCurrentDate();
    // Checked before the set is created, so that a preface without a date does not leave a
    // half-filled identification in the metadata.
    KIV_ENFORCE(date.has_value(), InvalidFormat, L"The Preface has no LastModifiedDate.");

    auto& identification = metadata.create<Identification>();
    identification.companyName(product.getCompanyName());
    identification.productName(product.getProductName());
    identification.productVersion(product.getProductVersion());
    identification.versionString(product.getProductVersionAsString());
    identification.productUID(product.getProductUID());
    // Generated anew on each call, so two identifications of the same product still differ.
    identification.thisGenerationUID(Factories::UID::generateUUID());
    identification.modifiedDate(date);
    identification.toolkitVersion(toolkitVersion);
    identification.platform(Vantrel::Utilities::MXFSDKInitializer::instance().GetPlatformString());
    return identification;
}

// The new start is the material package's start less the origin of the source package's timecode
// track. At 25 frames per second, a start of 01:00:00:00 is frame 90000; an origin of 12 gives
// 89988, which is 00:59:59:13. It does not depend on the component's old start, so a second call
// writes the same value.
void fixSourcePackageStartTimecode(PartitionMetadata& metadata)
{
    const Preface* preface = findPreface(metadata);
    KIV_ENFORCE(preface != nullptr, InvalidFormat, L"Preface not found");
    const MaterialPackage* materialPackage = getMaterialPackage(*preface);
    KIV_ENFORCE(materialPackage != nullptr, InvalidFormat, L"Material Package not found");
    const MXF::SDK::Utils::TimeCode materialStart = startTimecode(*materialPackage);
    if (!materialStart.isDefined())
        return;

    const SourcePackage* topLevelSourcePackage = getTopLevelSourcePackage(metadata, *preface);
    KIV_ENFORCE(topLevelSourcePackage != nullptr, InvalidFormat, L"Top Level Source Package not found");
    const TimelineTrack* track = getTimecodeTrack(*topLevelSourcePackage);
    // A missing track or origin counts as 0, for which both packages' first frames coincide and
    // nothing has to move.
    const std::int64_t origin = track ? track->origin().value_or(0) : 0;
    if (origin == 0)
        return;

    // A time of day, as the material package's: a pre-charge that reaches back past midnight is on the day before.
    const MXF::SDK::Utils::TimeCode fileStart(materialStart.frameRate(), materialStart.toFrameCounter() - origin,
                                              materialStart.dropFrame());
    TimecodeComponent* component = findTimecodeComponent(*topLevelSourcePackage);
    // A component without a start timecode is left alone, as is one whose present start plus the
    // origin is not above 0. A start of 0 with an origin of 12 gives 12 and is replaced. With a
    // material start of 0 at 25 frames per second, the new start would be -12, which within the
    // day is 2159988, or 23:59:59:13.
    if (component && component->startTimecode() && *component->startTimecode() + origin > 0)
        component->startTimecode(fileStart.frameCounterWithinDay());
}

} // namespace Vantrel::Op1a::MXFUtilities

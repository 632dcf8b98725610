// How the target processor builds its pipeline and its header metadata.
#include "Processors/Op1a/MXFTargetProcessor.h"

#include "Core/TimeUtils.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "MediaAssets/UserProductInfoImpl.h"
#include "Op1a/MXFUtilities/MetadataEditing.h"
#include "Op1a/MXFUtilities/PhysicalSource.h"
#include "Processors/Op1a/Target/PackageUIDs.h"
#include "Processors/Op1a/Target/SonyPackageMetadataSetProvider.h"
#include "Processors/Op1a/Target/SyntheticMultiChannelAudio.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/MXFSDKInitializer.h"
#include "Utilities/Version.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Writing/GenericOPBuilder.h"
#include "platform/MXF/Writing/Source.h"

#include <Vantrel/Features.h>

#include <algorithm>

namespace Vantrel::Processors::Op1a {

using namespace MXF::SDK::Metadata::Structural;
using MXF::SDK::Types::UMID32;
using Utilities::MXFSDKInitializer;
namespace Factories = MXF::SDK::Types::Factories;
namespace MXFUtilities = Vantrel::Op1a::MXFUtilities;

namespace {

using MXF::SDK::Utils::TimeCode;

// Only these two exact rates count. Another rate over 1001, such as 24000/1001, gives false.
bool isDropFrameRate(const Rational32& rate)
{
    return rate == Core::RATE_2997 || rate == Core::RATE_5994;
}

// Rounds to the nearest whole rate by adding half a unit before an integer division. For
// 30000/1001 that is (60000 + 1001) / 2002 = 30, and for 25/1 it is (50 + 1) / 2 = 25. The 64-bit
// arithmetic keeps the doubled terms from overflowing.
std::uint8_t roundedBaseOf(const Rational32& rate)
{
    const std::int64_t half = rate.numerator() > 0 ? rate.denominator() : -rate.denominator();
    const std::int64_t base = (2 * std::int64_t{rate.numerator()} + half) / (2 * std::int64_t{rate.denominator()});
    // Without this check the cast would wrap: a rate of 300 would become 44.
    if (base < 0 || base > UINT8_MAX)
        KIV_THROW(InvalidValue, L"Type size exceeded when converting signed to unsigned value.");
    return static_cast<std::uint8_t>(base);
}

/// The same moment as a timecode at the rate of the physical source.
TimeCode atEditRate(const TimeCode& start, const PhysicalSourceTimecodeTrackInfo& physical, const Rational32& editRate)
{
    // The result is drop-frame only if the new rate allows it. Going from 29.97 to 59.94 keeps the
    // physical source's choice; going from 25 to 29.97 has no choice to keep and takes drop-frame;
    // going to 25 is never drop-frame.
    const bool dropFrame =
        isDropFrameRate(editRate) && (!isDropFrameRate(physical.m_editRate) || physical.m_timecode.dropFrame());
    // The start is converted as a frame count: one hour at 25 is frame 90000, which becomes 180000
    // at 50.
    return {roundedBaseOf(editRate), Core::convertUnitsRate(start.toFrameCounter(), physical.m_editRate, editRate),
            dropFrame};
}

// Reads the rate back from the timecode: base 30 with drop-frame gives 30000/1001, base 30 without
// it gives exactly 30.
Rational32 editRateOf(const TimeCode& timecode)
{
    return Rational32(timecode.frameRate()) * (timecode.dropFrame() ? Rational32(1000, 1001) : 1);
}

} // namespace

// The order matters. The analyzers need the final asset information, the start timecode needs the
// analyzers, the source needs both, and the creator takes the source over once the index and
// structural metadata are set up from it.
void MXFTargetProcessor::preloadProcessor()
{
    VANTREL_LOG_DEBUG(L"Preloading MXFTargetProcessor...");
    preCheckSetupParameters();
    // Replaces the asset information before the analyzers are created from it, so that they see
    // the synthetic audio labels.
    if (applyIMFConstraints() && Utilities::isFeatureActive(Utilities::Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019))
        m_assetInfo = withSyntheticMultiChannelAudio(*m_assetInfo);
    createOPBuilder();

    AnalyzerVector analyzers;
    createAnalyzers(analyzers);
    // Must precede setupStartTimecode, which takes the first analyzer without checking that there
    // is one.
    KIV_ENFORCE(!analyzers.empty(), NotEnoughData, L"At least one input track source must be specified.");

    TimeCode startTimecode;
    Rational32 editRate;
    setupStartTimecode(startTimecode, editRate, analyzers);
    // Counted at the edit rate just settled, so 0.4 seconds at 25 gives 10 units. A negative
    // result is raised to 0 before the cast, which would otherwise make it a huge number.
    m_unitsBeforeOrigin =
        static_cast<std::uint64_t>(std::max<Core::Int64>(Core::convertSecondsToUnits(picturePreCharge(), editRate), 0));
    // A negative duration means that none is known, and m_unitsOfAsset is then left untouched.
    if (m_assetInfo->m_duration >= 0)
        m_unitsOfAsset = static_cast<std::uint64_t>(Core::convertSecondsToUnits(m_assetInfo->m_duration, editRate));

    // Only IMF with at least one sound track takes the clip-wrapped path; IMF pictures without
    // sound use the mux source.
    const bool isIMFSound = applyIMFConstraints() && AssetInfoHandler::soundTracksCount(*m_assetInfo) > 0;
    std::unique_ptr<Source> source =
        isIMFSound ? createIMFClipWrappedAudioSource(analyzers) : createMuxSource(analyzers, startTimecode);
    // Read now because the source is moved into the creator below.
    m_clipWrapped = source->isClipWrapped();

    setupIndexTableGenerator(*source);
    setupStructuralMetadataOP1A(*source, startTimecode, editRate);
    initializeCreator(std::move(source));
    customizeMetadataOnSetup(metadata());

    if (encodePhysicalSource()) {
        // The additions are made to a clone, which replaces m_assetInfo only when complete, so
        // other holders of the old object see no change.
        const AssetInfo_ptr completed = m_assetInfo->clone();
        MXFUtilities::appendPhysicalSourceInformation(metadata(), *completed);
        m_assetInfo = completed;
    }

    // Set before the callback runs, so that a callback asking for the state already finds the
    // target preloaded.
    m_preloadControl.setPreloaded(true);
    if (m_mediaAssetCallback)
        m_mediaAssetCallback->mediaAssetChanged(m_targetAsset);
    VANTREL_LOG_DEBUG(L"MXFTargetProcessor is set up.");
}

void MXFTargetProcessor::createOPBuilder()
{
    MXF::SDK::OPBuilders::Application library{
        .companyName = Utilities::libraryCompanyName,
        .productName = Utilities::libraryProductName,
        .versionString = Kiv::Utilities::StringHelper::toString(Utilities::libraryProductVersion()),
        .productUID = Utilities::libraryProductUID,
        .productVersion = Utilities::libraryProductVersion(),
    };
    // The name has to be changed before the builder is constructed from it.
    if (Utilities::Config::instance().disableEssenceParserValidation()) {
        library.productName += L" (novalidate)";
        VANTREL_LOG_INFO(
            L"Appending (novalidate) to the product name as the media was created without essence validation turned on!");
    }

    m_opBuilder = std::make_unique<GenericOPBuilder>(MXFSDKInitializer::instance().GetDictionary(), library,
                                                     Factories::TimeStamp::getCurrentDate());
    manipulateIdentificationSet();
    customizeOPBuilder(*m_opBuilder);
}

// Counts on the builder having put the library's own identification at index 0. The user's product
// is appended after it and shares its toolkit version.
void MXFTargetProcessor::manipulateIdentificationSet()
{
    Preface& preface = m_opBuilder->preface();
    Identification& library = *preface.identifications(0);
    library.platform(MXFSDKInitializer::instance().GetPlatformString());

    const UserProductInfo* product = &productOfTarget(m_targetAsset);
    preface.identifications.append(
        MXFUtilities::createIdentificationSet(metadata(), product->getImpl(), library.toolkitVersion(), true));
}

// Fills both output parameters. The asset's rate comes first, the master's bitstream may correct
// it, and a rate that is only a default gives way to the timecode's.
void MXFTargetProcessor::setupStartTimecode(TimeCode& startTimecode, Rational32& editRate,
                                            const AnalyzerVector& analyzers)
{
    bool isDefaulted = false;
    startTimecode = m_assetInfo->m_startTimecode;
    editRate = AssetInfoHandler::computeEditRate(*m_assetInfo, &isDefaulted);

    // The first analyzer serves as master. It is preloaded before its rate is read, and is not
    // consulted when the asset's rate is a default.
    if (auto& master = *analyzers.front().analyzer; !isDefaulted && hasOwnEditRate(master)) {
        preloadMaster(master);
        if (master.editRate() != editRate) {
            VANTREL_LOG_WARN(L"EditRate from the input asset of '"
                             << editRate << L"' has been changed to '" << master.editRate()
                             << L"' as determined by inspection of the bitstream.");
            editRate = master.editRate();
        }
    }

    const auto& physical = m_assetInfo->m_sourceInfo.m_physicalSourceTimecodeTrack;
    // Compared after the bitstream has had its say, since the file will run at that rate.
    if (physical && physical->m_editRate != editRate) {
        // The exchange turns the flag on and returns its former value, so the message appears only
        // if the flag was off.
        if (!std::exchange(m_constraintFlags.m_encodePhysicalSource, true)) {
            VANTREL_LOG_INFO(L"MXFTargetProcessor detected Physical Source running at an edit rate '"
                             << physical->m_editRate << L"' while essence edit rate is '" << editRate
                             << L"'. Forcing encoding Physical Source into the file.");
        }
        startTimecode = atEditRate(startTimecode, *physical, editRate);
    } else if (isDefaulted) {
        editRate = editRateOf(startTimecode);
    }
}

// Creates the material package and links it to the source's file package. Without a material
// identifier the one from the builder stays.
void MXFTargetProcessor::setupStructuralMetadataOP1A(Source& source, const TimeCode& startTimecode,
                                                     const Rational32& editRate)
{
    MaterialPackage& material = m_opBuilder->createMaterialPackage(startTimecode, editRate);
    if (const std::optional<UMID32>& materialID = m_assetInfo->m_materialID) {
        if (applySonyConstraints())
            checkSonyMaterialPackageUID(*materialID);
        material.packageUID(materialID);
    }
    // An empty name is treated like a missing one.
    if (const auto name = AssetInfoHandler::computeMaterialName(*m_assetInfo); name && !name->empty())
        material.name(name);

    SourcePackage& filePackage = source.sourcePackage();
    // Done before linking, since MXF packages refer to each other by UID.
    setupSourcePackageUID(filePackage);
    m_opBuilder->link(material, filePackage);

    if (applyIMFConstraints()) {
        m_opBuilder->preface().primaryPackage(&filePackage);
        m_opBuilder->update();
    }
}

// A generated UMID, here and of the material package, has the instance number 0 that IMF and Sony's files ask for.
void MXFTargetProcessor::setupSourcePackageUID(SourcePackage& package)
{
    using namespace Factories::UID;
    // A UID from the customizer wins and is checked before it is set, so a refused one leaves the
    // package unchanged. Otherwise IMF gets a generated UID, and other files keep the builder's.
    if (m_mxfCustomizer) {
        checkTopLevelFilePackageUID(m_mxfCustomizer->m_topLevelFilePackageUID, applyIMFConstraints());
        package.packageUID(m_mxfCustomizer->m_topLevelFilePackageUID);
    } else if (applyIMFConstraints()) {
        package.packageUID(
            generateBasicUMID(MaterialType::NotIdentified, MaterialNumberType::UUID, InstanceNumberType::Undefined));
    }
    // Comes after all the choices above, because the system items must repeat the UID that the
    // package finally has.
    if (m_packageMetadataSetProvider)
        m_packageMetadataSetProvider->setSourcePackageUID(*package.packageUID());
}

} // namespace Vantrel::Processors::Op1a

/*
 * Joins constant schema records with embedded resource data and hands out the finished descriptor
 * lists. Each accessor names its schemas as template arguments of listOf, which runs describe on
 * them at the first call and returns the same list from then on. The document's own schema comes
 * first, followed by those it is listed with. The lists are function-local statics, so
 * simultaneous first calls still build each one once.
 */
#include "Utilities/SchemaHelper.h"

#include "Utilities/GlobalUtils.h"

namespace Vantrel::Utilities {
namespace {

using Kiv::XML::XMLSchemaDescriptor;
using Kiv::XML::XMLSchemaDescriptors;

// The id of the embedded text, then three strings that go unchanged into the descriptor. Those
// three share a type, so the compiler does not notice if two of them are swapped in a constant
// below.
struct Schema {
    const char* resource;
    const wchar_t* targetNamespace;
    const wchar_t* location;
    const wchar_t* prefix;
};

// Shared by the assets and common schemas below, which therefore use the same prefix too.
constexpr const wchar_t* dwsNamespace = L"http://zuvo.example/dws/assets/types";

// These records must stay at namespace scope or otherwise have static storage, because listOf
// takes them by reference as template arguments.
constexpr Schema assetInfo{"IDR_ASSETINFO_XSD", L"urn:ZUVO:Vantrel:AssetInfo", L"AssetInfo.xsd", L"qvai"};
constexpr Schema commonTypes{"IDR_COMMONTYPES_XSD", L"urn:ZUVO:Vantrel:CommonTypes", L"CommonTypes.xsd", L"qvct"};
constexpr Schema essenceInfo{"IDR_ESSENCEINFO_XSD", L"urn:ZUVO:Vantrel:EssenceInfo", L"EssenceInfo.xsd", L"qvei"};
constexpr Schema mediaAssetDescription{"IDR_MEDIAASSETDESCRIPTION_XSD", L"urn:ZUVO:Vantrel:MediaAssetDescription",
                                       L"MediaAssetDescription.xsd", L"qvmad"};
constexpr Schema editListInfo{"IDR_EDITLISTINFO_XSD", L"urn:ZUVO:Vantrel:EditListInfo", L"EditListInfo.xsd", L"qveli"};
constexpr Schema presetsAndOverrides{"IDR_PRESETS_AND_OVERRIDES_XSD", L"urn:ZUVO:Vantrel:PresetsAndOverrides",
                                     L"PresetsAndOverrides.xsd", L"qvpo"};
constexpr Schema ozmfiClipReference{"IDR_OZMFICLIPREFERENCE_XSD", L"urn:ZUVO:Vantrel:OzmFI:ClipReference",
                                    L"OzmFIClipReference.xsd", L"qv_ozmfi_ref"};
constexpr Schema volumeInfo{"IDR_VOLUMEINFO_XSD", L"urn:ZUVO:Vantrel:VolumeInfo", L"VolumeInfo.xsd", L"qvvi"};
constexpr Schema configuration{"IDR_VANTREL_CONFIG_XSD", L"urn:ZUVO:Vantrel:Config", L"VantrelConfig.xsd", L"qvconfig"};
constexpr Schema locatorMap{"IDR_SIMPLESEQUENCELOCATORMAP_XSD", L"urn:ZUVO:Vantrel:SimpleSequenceLocatorMap",
                            L"SimpleSequenceLocatorMap.xsd", L"sslm"};
constexpr Schema soapEnvelope{"IDR_SOAPENVELOPE_XSD", L"http://schemas.xmlsoap.org/soap/envelope/", L"SOAPEnvelope.xsd",
                              L"soap"};
constexpr Schema dwsAssets{"IDR_DWS_ASSETS_XSD", dwsNamespace, L"DWS_Assets.xsd", L"dwsTypes"};
constexpr Schema dwsCommon{"IDR_DWS_COMMON_XSD", dwsNamespace, L"DWS_Common.xsd", L"dwsTypes"};

XMLSchemaDescriptor describe(const Schema& schema)
{
    // The loader receives data and size as output arguments, so the descriptor is created first
    // with both empty.
    XMLSchemaDescriptor descriptor{nullptr, 0, schema.targetNamespace, schema.location, schema.prefix};
    GlobalUtils::loadXPlatResource(schema.resource, descriptor.data, descriptor.size);
    return descriptor;
}

/// One list for each combination of schemas, built at its first use.
template <const Schema&... schemas>
const XMLSchemaDescriptors& listOf()
{
    // The pack expands in order, so the arguments assetInfo, commonTypes give a list in that
    // order; swapping them would create a second, separate list. If describe throws, the static
    // stays uninitialised and the next call tries again.
    static const XMLSchemaDescriptors list{describe(schemas)...};
    return list;
}

} // namespace

const XMLSchemaDescriptors& SchemaHelper::assetInfoSchemaDescriptors()
{
    return listOf<assetInfo, commonTypes>();
}

const XMLSchemaDescriptors& SchemaHelper::essenceInfoSchemaDescriptors()
{
    return listOf<essenceInfo, commonTypes>();
}

const XMLSchemaDescriptors& SchemaHelper::mediaAssetDescriptionSchemaDescriptors()
{
    return listOf<mediaAssetDescription, commonTypes>();
}

const XMLSchemaDescriptors& SchemaHelper::editListInfoSchemaDescriptors()
{
    // The one list of three: the asset info schema comes along besides the common types.
    return listOf<editListInfo, assetInfo, commonTypes>();
}

const XMLSchemaDescriptors& SchemaHelper::presetsAndOverridesSchemaDescriptors()
{
    return listOf<presetsAndOverrides, commonTypes>();
}

const XMLSchemaDescriptors& SchemaHelper::ozmfiClipRefSchemaDescriptors()
{
    return listOf<ozmfiClipReference, commonTypes>();
}

const XMLSchemaDescriptors& SchemaHelper::volumeInfoSchemaDescriptors()
{
    return listOf<volumeInfo, commonTypes>();
}

const XMLSchemaDescriptors& SchemaHelper::kivConfigurationSchemaDescriptors()
{
    // Stands alone, without the common types that accompany the other "urn:ZUVO" schemas.
    return listOf<configuration>();
}

const XMLSchemaDescriptors& SchemaHelper::simpleSequenceLocatorMapSchemaDescriptors()
{
    return listOf<locatorMap, commonTypes>();
}

const XMLSchemaDescriptors& SchemaHelper::dwsSchemaDescriptors()
{
    return listOf<dwsAssets, dwsCommon>();
}

const XMLSchemaDescriptor& SchemaHelper::soapEnvelopeSchema()
{
    // The list holds exactly one descriptor, so front is valid, and the reference lasts as long as
    // the static list.
    return listOf<soapEnvelope>().front();
}

} // namespace Vantrel::Utilities

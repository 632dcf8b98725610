/*
 * Turns the XML text of target presets or source overrides into parameter objects. Both loaders
 * validate the text, check which root it has, and share the readers for track and container
 * parameters; presets go on to constraints and device parameters. The functions that take an asset
 * wrap a loader so that a failure names the asset's file, and `parse` uses them to fill the two
 * members from a job. Checks that the schema cannot make are done here by hand, and they throw, so
 * a caller gets either a complete object, null for absent text, or an exception.
 */
#include "PresetsAndOverrides/DocumentParser.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/XML/XMLManager.h"
#include "Model/XMLFields.h"
#include "PresetsAndOverrides/DocumentFields.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Utilities/SchemaHelper.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <cstring>
#include <limits>

namespace Vantrel::PresetsAndOverrides {

namespace {

namespace XMLUtils = Kiv::XML::XMLUtils;
using Kiv::XML::DOMDocument_ptr;
using xercesc::DOMElement;

/// Loading validates, so what follows need not expect anything that the schema forbids.
DOMDocument_ptr loadDocument(const char* text)
{
    // Filled by the load with the reason for a failure, which the exception then passes on.
    std::wstring failure;
    DOMDocument_ptr document = Kiv::XML::XMLManager::loadFromMemory(
        reinterpret_cast<const unsigned char*>(text), std::strlen(text),
        Vantrel::Utilities::SchemaHelper::presetsAndOverridesSchemaDescriptors(), &failure);
    if (!document) {
        KIV_THROW(InvalidFormat,
                  L"Unable to load the given XML instance of a PresetsAndOverrides.xsd document. " << failure);
    }
    return document;
}

/// The schema has two roots, and admits either.
const DOMElement& requireRoot(const xercesc::DOMDocument& document, const wchar_t* name, const wchar_t* purpose)
{
    // The returned reference points into the document, so a caller must keep the document alive
    // for as long as it reads from the root.
    const DOMElement& root = *XMLUtils::documentElement(document);
    if (const std::wstring found = XMLUtils::localName(root); found != name) {
        KIV_THROW(ParseError, L"Expecting <" << name << L"> as the root element for the " << purpose
                                             << L" xml instance but <" << found << L"> was provided instead.");
    }
    return root;
}

/// The schema admits a signed count, which an unsigned one would take modulo 2^64: a negative duration would then
/// read as an endless source.
void refuseNegativeDuration(const FieldReader& xml, const ContainerParameters& parameters)
{
    // A Duration of -1 arrives here as 18446744073709551615, which is above the signed maximum of
    // 9223372036854775807 and is refused; 0 and an unset duration pass.
    if (parameters.m_duration && *parameters.m_duration > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
        // Read again as text, so that the message shows the number as it was written and not the
        // wrapped one.
        KIV_THROW(InvalidValue, L"A Duration of " << XMLUtils::readElementValue<std::wstring>(*xml.find(L"Duration"))
                                                  << L" edit units is not allowed.");
    }
}

ContainerParameters readContainerParameters(const FieldReader& root)
{
    ContainerParameters parameters;
    // Without this element the parameters keep their default state, and the caller gets them just
    // the same.
    if (const DOMElement* element = root.find(L"ContainerParameters")) {
        FieldReader xml(*element);
        containerFields(xml, parameters);
        refuseNegativeDuration(xml, parameters);
    }
    return parameters;
}

// The part common to all modifier types: the caller picks the concrete type and the matching field
// list, and gets the result back as the base pointer.
template <typename Modifier, typename Fields>
TrackInfoModifier_ptr readModifier(const DOMElement& element, Fields fields)
{
    auto modifier = std::make_shared<Modifier>();
    FieldReader xml(element);
    // The scope is created only when its element is present. An absent scope means every track,
    // which is not the same as a scope that lists none.
    if (xml.find(L"ModificationScope"))
        xml.list(L"ModificationScope", L"TrackIndex", modifier->m_modificationScope.emplace());
    fields(xml, *modifier);
    return modifier;
}

// Chooses the concrete type by the element's local name. A new modifier type needs a branch here
// and one in the writer's `writeModifier`, or it ends in the exception.
TrackInfoModifier_ptr readModifier(const DOMElement& element)
{
    const std::wstring name = XMLUtils::localName(element);
    if (name == L"PictureTrackInfoModifier")
        return readModifier<PictureTrackInfoModifier>(element, pictureModifierFields);
    if (name == L"SoundTrackInfoModifier")
        return readModifier<SoundTrackInfoModifier>(element, soundModifierFields);
    if (name == L"DataTrackInfoModifier")
        return readModifier<DataTrackInfoModifier>(element, modifierFields);
    KIV_THROW(ParseError, L"Unexpected track modifier node type: " << name);
}

TrackParameters readTrackParameters(const FieldReader& root)
{
    TrackParameters parameters;
    for (const DOMElement* element : root.childrenOf(L"TrackParameters"))
        parameters.m_trackInfoModifiers.push_back(readModifier(*element));
    return parameters;
}

/// Refused as it is read: the chain builder would otherwise drop every sound track for tracks without channels, or
/// make a silent track for each of the channels asked for before a target could say that it has too many.
void requirePossibleStructure(const TargetAudioChannelStructure& structure)
{
    // Held in 64 bits so that the product below is computed in that width: 2 tracks of 8 channels
    // ask for 16.
    const std::uint64_t tracks = structure.m_numberOfAudioTracks;
    const std::uint64_t channels = structure.m_channelsPerAudioTrack;
    constexpr std::uint64_t largestChannelCount = SoundTrackInfoHandler::largestChannelCount;
    // 4 tracks of 0 channels are refused, while 0 tracks of 0 channels pass.
    if (!(tracks == 0 || channels != 0))
        KIV_THROW(InvalidValue, L"A TargetAudioChannelStructure of "
                                    << tracks
                                    << L" sound tracks has a ChannelsPerAudioTrack of 0: each sound "
                                       L"track has one channel at least.");
    // The channel count is also tested by itself, because with 0 tracks the product is 0 however
    // large that count is.
    if (!(channels <= largestChannelCount && tracks * channels <= largestChannelCount))
        KIV_THROW(InvalidValue, L"A TargetAudioChannelStructure with a NumberOfAudioTracks of "
                                    << tracks << L" and a ChannelsPerAudioTrack of " << channels << L" asks for "
                                    << tracks * channels << L" channels, where a target has " << largestChannelCount
                                    << L" at most.");
}

// Each constraint element becomes an object of its own type behind the shared base pointer, so
// whoever uses the list has to find out which type it holds.
ContainerConstraint_ptr readConstraint(const DOMElement& element)
{
    const std::wstring name = XMLUtils::localName(element);
    FieldReader xml(element);
    if (name == L"ContainerConstraintTemplate") {
        auto constraint = std::make_shared<ContainerConstraintTemplate>();
        xml.value(L"TemplateName", constraint->m_template);
        return constraint;
    }
    if (name == L"TargetAudioChannelStructure") {
        auto structure = std::make_shared<TargetAudioChannelStructure>();
        xml.value(L"NumberOfAudioTracks", structure->m_numberOfAudioTracks);
        xml.value(L"ChannelsPerAudioTrack", structure->m_channelsPerAudioTrack);
        // Both counts must have been read by now, since the check weighs them against each other.
        requirePossibleStructure(*structure);
        return structure;
    }
    if (name == L"SingleItemMXFCustomizer") {
        auto customizer = std::make_shared<SingleItemMXFCustomizer>();
        xml.value(L"TopLevelFilePackageUID", customizer->m_topLevelFilePackageUID);
        return customizer;
    }
    KIV_THROW(ParseError, L"Unexpected ContainerConstraints node type: " << name);
}

void readDeviceParameters(FieldReader& xml, TargetDeviceParameters& device)
{
    // Looked for first, so that a missing element is refused with a message that names its parent.
    if (!xml.find(L"DeviceType"))
        KIV_THROW(ParseError, L"Expecting a DeviceType node under TargetDeviceParameters.");
    xml.value(L"DeviceType", device.m_deviceType);
}

/// Both documents share the schema's modifier types, so the schema cannot refuse these.
void refuseColorLabels(const TrackParameters& parameters)
{
    // Generic because the labels may differ in type; it needs only a test for whether one is set.
    const auto refuse = [](const auto& label, const wchar_t* name) {
        if (label)
            KIV_THROW(InvalidElement, name << L" modifier is not supported in the TargetPresets.");
    };
    for (const TrackInfoModifier_ptr& modifier : parameters.m_trackInfoModifiers) {
        // Sound and data modifiers have none of these labels, so the cast passes over them.
        if (const auto* picture = dynamic_cast<const PictureTrackInfoModifier*>(modifier.get())) {
            refuse(picture->m_transferCharacteristic, L"TransferCharacteristic");
            refuse(picture->m_colorPrimaries, L"ColorPrimaries");
            refuse(picture->m_codingEquations, L"CodingEquations");
        }
    }
}

/// The file by which a host knows the asset: its meta file (a clip's AAF, a composition), or else its first file.
std::wstring fileOf(const FileBasedAsset& asset)
{
    // The pointer is tested before its first character, so a null path and an empty one both fall
    // through to the media files.
    if (asset.metaFilePath() && *asset.metaFilePath())
        return asset.metaFilePath();
    if (asset.mediaFilePathsCount() > 0 && asset.mediaFilePath(0))
        return asset.mediaFilePath(0);
    return L"";
}

// `Document` is deduced from the loader, so one wrapper serves both presets and overrides. The
// text may be null, in which case the loader's null result is passed on.
template <typename Document>
Document readDocumentOf(const FileBasedAsset& asset, const char* text, Document (*load)(const char*),
                        const wchar_t* whose)
{
    try {
        return load(text);
    } catch (...) {
        // Built only on failure, it makes a lead such as "The presets of the target 'a.xml': ".
        // The rethrow must not return, because the function has no value to give after it.
        const std::wstring lead = KIV_TEXT(L"The " << whose << L" '" << fileOf(asset) << L"': ");
        Kiv::Exceptions::rethrowLedBy(lead, lead);
    }
}

} // namespace

void DocumentParser::parse(const JobDefinition& job)
{
    // The cast also yields null for a null asset, which leaves the member alone. A file-based
    // asset without a document does replace the member, with null.
    if (const auto* input = dynamic_cast<const FileBasedAsset*>(job.inputAsset()))
        m_sourceOverrides = overridesOf(*input);
    // If this throws, the source overrides read above have already been replaced.
    if (const auto* target = dynamic_cast<const FileBasedAsset*>(job.targetAsset()))
        m_targetPresets = presetsOf(*target);
}

TargetPresets_ptr DocumentParser::presetsOf(const FileBasedAsset& target)
{
    return readDocumentOf(target, target.presetsAndOverrides(), &DocumentParser::loadPresetsFromBuffer,
                          L"presets of the target");
}

SourceOverrides_ptr DocumentParser::overridesOf(const FileBasedAsset& input)
{
    return readDocumentOf(input, input.presetsAndOverrides(), &DocumentParser::loadOverridesFromBuffer,
                          L"overrides of the input");
}

SourceOverrides_ptr DocumentParser::metadataOverridesOf(const FileBasedAsset& edited, const char* document)
{
    return readDocumentOf(edited, document, &DocumentParser::loadOverridesFromBuffer,
                          L"metadata overrides of the edited file");
}

// Null says that no presets were given; a document with nothing but its root gives an object
// instead.
TargetPresets_ptr DocumentParser::loadPresetsFromBuffer(const char* text)
{
    if (!text || !*text)
        return nullptr;
    const DOMDocument_ptr document = loadDocument(text);
    FieldReader root(requireRoot(*document, L"TargetPresets", L"target presets"));

    auto presets = std::make_shared<TargetPresets>();
    presets->m_trackParameters = readTrackParameters(root);
    presets->m_containerParameters = readContainerParameters(root);
    // The element's children may be of different types, so each goes through `readConstraint`, and
    // they are kept in the order in which they are met.
    for (const DOMElement* element : root.childrenOf(L"ContainerConstraints"))
        presets->m_containerConstraints.push_back(readConstraint(*element));
    root.record(L"TargetDeviceParameters", presets->m_targetDeviceParameters, readDeviceParameters);
    // Only presets are checked for this; the same labels are accepted in source overrides.
    refuseColorLabels(presets->m_trackParameters);
    return presets;
}

SourceOverrides_ptr DocumentParser::loadOverridesFromBuffer(const char* text)
{
    if (!text || !*text)
        return nullptr;
    const DOMDocument_ptr document = loadDocument(text);
    // The reader works on nodes of `document`, which is declared first and so outlives it.
    const FieldReader root(requireRoot(*document, L"SourceOverrides", L"source overrides"));

    auto overrides = std::make_shared<SourceOverrides>();
    overrides->m_trackParameters = readTrackParameters(root);
    overrides->m_containerParameters = readContainerParameters(root);
    return overrides;
}

} // namespace Vantrel::PresetsAndOverrides

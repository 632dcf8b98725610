/*
 * Reads the settings XML into plain values and two lists of toggles, and applies none of them;
 * that is left to whoever takes the document.
 */
#include "Library/SettingsDocument.h"

#include "Kiv/XML/XMLUtils.h"
#include "Utilities/AES3ChannelStatusDataBitOrdering.h"

namespace Vantrel::Utilities {
namespace {

using namespace Kiv::XML::XMLUtils;

// Optional values that the document lacks stay empty, so a reader can tell a setting that was left
// out from one set to false or zero.
ConfigValues readConfig(const xercesc::DOMElement& root)
{
    ConfigValues values;
    values.maxAllowedCutPrecharge = readOptionalNodeValue<std::int32_t>(root, L"MaxAllowedCutPrecharge");
    if (const xercesc::DOMElement* sound = findFirstElement(root, L"SoundProcessing")) {
        // The ordering is converted from its name only where one is given; otherwise the value
        // keeps its initial state.
        if (const auto name = readOptionalNodeValue<std::wstring>(*sound, L"AES3ChannelStatusBitOrdering"))
            values.aes3ChannelStatusDataBitOrdering =
                Kiv::Basic::wstringToEnum<AES3ChannelStatusDataBitOrdering>(*name);
        values.preserveOpAtomDolbyEChannelStructure =
            readOptionalNodeValue<bool>(*sound, L"PreserveOpAtomDolbyEChannelStructure");
    }
    values.disableEssenceParserValidation = readOptionalNodeValue<bool>(root, L"DisableEssenceParserValidation");
    // Flag and path are taken as a pair: once the element is there, both go through the reader for
    // required values, while a document without it sets neither.
    if (const xercesc::DOMElement* minidumps = findFirstElement(root, L"MinidumpCreation"))
        values.minidumpCreation = {readNodeValue<bool>(*minidumps, L"EnableMinidumpCreation"),
                                   readNodeValue<std::wstring>(*minidumps, L"PathToStoreMinidumps")};
    values.allowSilenceAudioTrackPatchInFileEdit =
        readOptionalNodeValue<bool>(root, L"AllowSilenceAudioTrackPatchInFileEdit");
    return values;
}

} // namespace

SettingsDocument SettingsDocument::read(const xercesc::DOMElement& root)
{
    SettingsDocument document{readConfig(root), {}, {}};
    if (const xercesc::DOMElement* toggles = findFirstElement(root, L"FeatureToggles")) {
        // Toggles are appended in document order and repeated names are kept, so two entries for
        // one name both reach the list.
        for (const xercesc::DOMElement* toggle : childElements(*toggles))
            document.featureToggles.push_back(
                {readNodeValue<std::wstring>(*toggle, L"Name"), readNodeValue<bool>(*toggle, L"IsActive")});
    }
    if (const xercesc::DOMElement* toggles = findFirstElement(root, L"TolqFeatureToggles")) {
        // The element's own name decides the first field: TolqStaticToggle gives true, and any
        // other child element gives false and is still read as a toggle.
        for (const xercesc::DOMElement* toggle : childElements(*toggles))
            document.frameworkToggles.push_back({localName(*toggle) == L"TolqStaticToggle",
                                                 readNodeValue<std::wstring>(*toggle, L"Name"),
                                                 readNodeValue<bool>(*toggle, L"IsActive")});
    }
    return document;
}

} // namespace Vantrel::Utilities

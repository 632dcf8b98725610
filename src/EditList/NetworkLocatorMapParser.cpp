/*
 * Turns locator map documents, from a file or from memory, into entries of one map, and writes
 * such a map back as a document. Both ways of reading load against the same schema and end in
 * `readEntries`, which also reports a failed load. Only the file route adds the path to an error.
 */
#include "EditList/NetworkLocatorMapParser.h"

#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Kiv/XML/XercesXMLSerializer.h"
#include "Utilities/SchemaHelper.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <cstring>

namespace Vantrel::EditList {

namespace {

using namespace Kiv::XML::XMLUtils;
using Kiv::XML::XMLManager;
using Utilities::SchemaHelper;

/// `failure` is the loader's reason for a null `document`.
void readEntries(const Kiv::XML::DOMDocument_ptr& document, const std::wstring& failure, NetworkLocatorMap& map)
{
    if (!document) {
        KIV_THROW(InvalidFormat,
                  L"Unable to load the given XML instance of a SimpleSequenceLocatorMap.xsd document. " << failure);
    }
    const xercesc::DOMElement* root = documentElement(*document);
    if (!root)
        KIV_THROW(InvalidFormat, L"SimpleSequenceLocatorMap.xsd document contains no elements.");

    // Each child of the root is read as an entry, whatever its element name.
    for (const xercesc::DOMElement* entry : childElements(*root)) {
        const auto package = readNodeValue<MXF::SDK::Types::UMID32>(*entry, L"PackageUID");
        // The first entry for a package wins, within a document as well as across documents; the
        // media file of a dropped duplicate is still read.
        map.try_emplace(package, readNodeValue<std::wstring>(*entry, L"MediaFile"));
    }
}

} // namespace

void NetworkLocatorMapParser::parse(const JobDefinition& job)
{
    const auto* asset = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    // A missing asset or one of another class gives a null pointer from the cast, and ends here
    // without an error like any other input that has no map.
    if (!asset || asset->assetKind() != AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET || asset->mediaFilePathsCount() == 0)
        return;
    if (asset->mediaFilePathsCount() > 1) {
        KIV_THROW(OperationNotAllowed,
                  L"When using Simple Sequence AAF media asset input it is possible to provide a single instance of a "
                  L"SimpleSequenceLocatorMap. However, more than one entries exist in media file paths.");
    }
    // Reached only with exactly one path; two paths are refused above even if both are empty.
    const wchar_t* path = asset->mediaFilePath(0);
    if (!path || *path == 0)
        return;
    std::wstring failure;
    const Kiv::XML::DOMDocument_ptr document =
        XMLManager::loadFromFile(path, SchemaHelper::simpleSequenceLocatorMapSchemaDescriptors(), &failure);
    // A failed load is covered too: it leaves `document` null, and `readEntries` throws for that
    // inside this block.
    try {
        readEntries(document, failure, m_map);
    } catch (...) {
        Kiv::Exceptions::rethrowNamingTheFile(path);
    }
}

// The text must end with a null character, as its length is measured by `strlen`. The result
// refers to the parser's own map, so it shows later additions and must not outlive the parser.
const NetworkLocatorMap& NetworkLocatorMapParser::loadNetworkLocatorMapFromBuffer(const char* document)
{
    if (document && *document) {
        std::wstring failure;
        const Kiv::XML::DOMDocument_ptr parsed =
            XMLManager::loadFromMemory(reinterpret_cast<const unsigned char*>(document), std::strlen(document),
                                       SchemaHelper::simpleSequenceLocatorMapSchemaDescriptors(), &failure);
        readEntries(parsed, failure, m_map);
    }
    return m_map;
}

Kiv::DataIO::BufferHolder serializeToXML(const NetworkLocatorMap& map)
{
    const Kiv::XML::XMLSchemaDescriptors& schemas = SchemaHelper::simpleSequenceLocatorMapSchemaDescriptors();
    Kiv::XML::XercesXMLSerializer serializer(L"LocatorMap", schemas);
    // Entries come out in the map's order of UMIDs, not in the order in which they were added.
    for (const auto& [package, mediaFile] : map) {
        serializer.startNode(L"Entry");
        appendNode(serializer, L"PackageUID", package);
        appendNode(serializer, L"MediaFile", mediaFile);
        serializer.endNode();
    }
    // Validated before any bytes are produced, so that a map that breaks the schema is not
    // returned as a document.
    XMLManager::validate(*serializer.document(), schemas);

    Kiv::DataIO::BufferHolder bytes = XMLManager::saveToBuffer(*serializer.document(), /*prettyPrint*/ true);
    KIV_ENFORCE(!bytes.empty(), IOError, L"Could not serialize SimpleSequenceLocatorMap XML document to memory.");
    return bytes;
}

} // namespace Vantrel::EditList

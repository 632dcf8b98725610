/*
 * Implements the public edit list and locator map classes over internal ones held behind m_impl.
 * Functions that load, change or serialize pass every exception through
 * normalizeAndRethrowCurrentException before it reaches the host. The locator map also keeps its
 * entries as texts, which the index-based getters read.
 */
#include <Vantrel/EditListDocuments.h>

#include "Core/AdaptBuffer.h"
#include "EditList/EditListInfo.h"
#include "EditList/NetworkLocatorMapParser.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Utilities/StringHelperExtension.h"

#include <string>
#include <utility>
#include <vector>

namespace Vantrel {

using Kiv::Utilities::StringHelper;

struct EditListInfo::Impl {
    EditList::EditListInfo editList;
};

EditListInfo::EditListInfo() : m_impl(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is complete, since a unique_ptr cannot delete an incomplete type.
EditListInfo::~EditListInfo() = default;

void EditListInfo::load(const unsigned char* data, std::size_t size)
try {
    m_impl->editList.load(data, size);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

DataIO::QVBufferHolder EditListInfo::editListInfoXML() const
try {
    return m_impl->editList.editListInfoXML();
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

// The parser owns the entries and `texts` mirrors them, so whatever changes the parser must call
// refreshTexts, or counts and indexes go stale.
struct NetworkLocatorMapParser::Impl {
    /// The texts of the map's entries in its order, for the index-based access of hosts.
    void refreshTexts()
    {
        texts.clear();
        for (const auto& [package, mediaFile] : parser.networkLocatorMap())
            texts.emplace_back(StringHelper::toString(package), mediaFile);
    }

    const std::pair<std::wstring, std::wstring>& entry(std::size_t index) const
    {
        // With 2 entries, 0 and 1 are valid and 2 throws.
        if (index >= texts.size())
            KIV_THROW(IndexOutOfBounds,
                      L"Locator map entry " << index << L" is beyond its " << texts.size() << L" entries.");
        return texts[index];
    }

    EditList::NetworkLocatorMapParser parser;
    std::vector<std::pair<std::wstring, std::wstring>> texts;
};

NetworkLocatorMapParser::NetworkLocatorMapParser() : m_impl(std::make_unique<Impl>()) {}

NetworkLocatorMapParser::~NetworkLocatorMapParser() = default;

void NetworkLocatorMapParser::loadNetworkLocatorMapFromBuffer(const char* document)
try {
    // The inner try updates the texts on failure and rethrows to the outer one, which normalizes
    // the exception.
    try {
        m_impl->parser.loadNetworkLocatorMapFromBuffer(document);
    } catch (...) {
        m_impl->refreshTexts(); // The entries read before the failure stay.
        throw;
    }
    m_impl->refreshTexts();
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

bool NetworkLocatorMapParser::addEntry(const Core::WChar* packageUID, const Core::WChar* mediaFile)
try {
    // A null argument is read as an empty text, since a string cannot be built from a null
    // pointer.
    const auto package = StringHelper::fromString<MXF::SDK::Types::UMID32>(packageUID ? packageUID : L"");
    const bool added = m_impl->parser.addEntry(package, mediaFile ? mediaFile : L"");
    // A refused entry changes nothing, so pointers handed out earlier stay valid.
    if (added)
        m_impl->refreshTexts();
    return added;
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

std::size_t NetworkLocatorMapParser::entriesCount() const
{
    return m_impl->texts.size();
}

const Core::WChar* NetworkLocatorMapParser::packageUID(std::size_t index) const
{
    // The pointer leads into `texts` and lasts only until the next load or successful addEntry, or
    // the end of this object.
    return m_impl->entry(index).first.c_str();
}

const Core::WChar* NetworkLocatorMapParser::mediaFile(std::size_t index) const
{
    return m_impl->entry(index).second.c_str();
}

DataIO::QVBufferHolder serializeToXML(const NetworkLocatorMapParser& map)
try {
    // Written from the parser's map, not from the texts.
    return Core::adapt_buffer(EditList::serializeToXML(map.m_impl->parser.networkLocatorMap()));
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

} // namespace Vantrel

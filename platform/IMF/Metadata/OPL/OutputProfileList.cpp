/*
 * Keeps the ordered macros of an output profile list and serialises the list to XML. Free-form
 * macro names and values are fitted to the document on the way out only, by the helpers below; the
 * stored macros keep their original text. Each element opened on the writer is closed in the
 * reverse order, before the text is taken from it.
 */
#include "platform/IMF/Metadata/OPL/OutputProfileList.h"

#include "platform/IMF/Metadata/Items.h"
#include "platform/IMF/XML/Writer.h"
#include "platform/MXF/Types/Platform.h"

#include <cwctype>

namespace IMF::SDK::Metadata::OPL {
namespace {

bool isASCIIAlphanumeric(wchar_t character)
{
    return (character >= L'a' && character <= L'z') || (character >= L'A' && character <= L'Z') ||
           (character >= L'0' && character <= L'9');
}

/// A letter, then letters, digits and hyphens: every other character becomes a hyphen.
std::wstring macroNameToken(const std::wstring& name)
{
    // "4K HDR" first becomes "4K-HDR", then "M4K-HDR" because a token may not start with a digit.
    // A leading hyphen gets the same "M", and an empty name becomes "M" alone.
    std::wstring token;
    for (const wchar_t character : name)
        token += isASCIIAlphanumeric(character) ? character : L'-';
    if (token.empty() || !std::iswalpha(static_cast<wint_t>(token.front())) || token.front() > 0x7F)
        token.insert(0, L"M");
    return token;
}

bool isMacroNameToken(const std::wstring& name)
{
    // Conversion leaves a well-formed token as it is, so an unchanged name is already a token.
    return macroNameToken(name) == name;
}

/// Percent-encodes, in UTF-8, what a URI may not hold as it stands.
std::wstring asURI(const std::wstring& value)
{
    // The percent sign is let through so that a value that is already encoded keeps its escapes:
    // "%20" stays "%20", not "%2520".
    constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
    std::wstring uri;
    for (const unsigned char byte : MXF::SDK::Platform::wstringToString(value)) {
        if (std::isalnum(byte) || allowed.find(static_cast<char>(byte)) != std::string_view::npos) {
            uri += static_cast<wchar_t>(byte);
        } else {
            // The high four bits give the first digit: a space, 0x20, becomes "%20", and the two
            // UTF-8 bytes of "é" become "%C3%A9".
            constexpr char digits[] = "0123456789ABCDEF";
            uri += L'%';
            uri += static_cast<wchar_t>(digits[byte >> 4]);
            uri += static_cast<wchar_t>(digits[byte & 0xF]);
        }
    }
    return uri;
}

} // namespace

Core::IMFSDKPtr<const PresetMacro> OutputProfileList::macro(std::size_t index) const
{
    return itemAt(m_macros, index, L"macro");
}

void OutputProfileList::appendMacro(Core::IMFSDKPtr<PresetMacro> macro)
{
    appendItem(m_macros, std::move(macro), L"macro");
}

std::string OutputProfileList::toXML() const
{
    XML::Writer writer;
    writer.open("OutputProfileList", {{"xmlns", L"http://www.smpte-ra.org/schemas/2067-100/2014"},
                                      {"xmlns:xsi", L"http://www.w3.org/2001/XMLSchema-instance"}});
    writer.leaf("Id", id().urn());
    writer.leaf("IssueDate", m_issueDate.to_string());
    if (m_issuer)
        writer.userText("Issuer", *m_issuer);
    if (m_creator)
        writer.userText("Creator", *m_creator);
    writer.leaf("CompositionPlaylistId", m_compositionPlaylistId.urn());
    writer.open("AliasList");
    writer.close();
    writer.open("MacroList");
    for (const auto& macro : m_macros) {
        writer.open("Macro", {{"xsi:type", L"PresetMacroType"}});
        writer.leaf("Name", macroNameToken(macro->name()));
        // The annotation is written only when the token lost something of the name, and it carries
        // the name as the caller gave it.
        if (!isMacroNameToken(macro->name()))
            writer.userText("Annotation", Types::UserText(macro->name()));
        writer.leaf("Preset", asURI(macro->value()));
        writer.close();
    }
    writer.close();
    writer.close();
    return writer.finish();
}

} // namespace IMF::SDK::Metadata::OPL

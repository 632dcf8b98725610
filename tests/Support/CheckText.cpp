#include "tests/Support/CheckText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <codecvt>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <regex>
#include <sstream>

namespace TestSupport {

namespace {

/// Tokens that words do not hold, wherever they stand in a condition. An arrow is code before a name only: the
/// library's descriptions of pictures give rectangles as "0x0 -> 1920x540".
constexpr const wchar_t* operators[] = {L"::", L"&&", L"||", L"==", L"!=", L"<=", L">=", L"()", L" < ", L" > "};

bool isNameCharacter(wchar_t character)
{
    return std::iswalnum(character) || character == L'_' || character == L'.';
}

/// The text with what stands in quotes left out: a quoted name or value of the user's is not code.
std::wstring unquoted(std::wstring_view text)
{
    std::wstring kept;
    wchar_t quote = 0;
    for (const wchar_t character : text) {
        if (quote) {
            if (character == quote)
                quote = 0;
        } else if (character == L'\'' || character == L'"') {
            quote = character;
        } else {
            kept += character;
        }
    }
    return kept;
}

bool readsAsCode(std::wstring_view clause)
{
    const std::wstring text = unquoted(clause);
    if (text.empty())
        return false;
    if (text.front() == L'!')
        return true;
    for (const wchar_t* token : operators) {
        if (text.find(token) != text.npos)
            return true;
    }
    // A member ("m_size", "track.m_editRate", "m_impl -> m_size") or a call ("isAES3_331(track)", "data.size(").
    static const std::wregex memberOrCall(
        LR"((^|[^A-Za-z0-9_])m_[A-Za-z]|->\s*[A-Za-z_]|[A-Za-z_][A-Za-z0-9_]*\(|[A-Za-z0-9_]\.[A-Za-z_]+\()");
    if (std::regex_search(text, memberOrCall))
        return true;
    // One name alone, as "analysed", "fullFrame" or "image.is422": a word of a sentence before a colon is capitalised.
    static const std::wregex member(LR"([A-Za-z0-9_]\.[A-Za-z_])");
    const bool oneToken = std::all_of(text.begin(), text.end(), isNameCharacter);
    return oneToken && (std::iswlower(text.front()) || std::regex_search(text, member));
}

/// The clause before a colon at `colon`: back to the start, the colon before it or the end of a sentence.
std::wstring_view clauseBefore(std::wstring_view message, std::size_t colon)
{
    std::size_t start = 0;
    for (const std::wstring_view boundary : {L": ", L". ", L"? ", L"; ", L"\n"}) {
        const std::size_t found = message.substr(0, colon).rfind(boundary);
        if (found != message.npos)
            start = std::max(start, found + boundary.size());
    }
    std::wstring_view clause = message.substr(start, colon - start);
    while (!clause.empty() && std::iswspace(clause.front()))
        clause.remove_prefix(1);
    return clause;
}

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// Skips a literal that opens at `at` (a quote), returning the index after it.
std::size_t afterLiteral(const std::string& code, std::size_t at)
{
    const char quote = code[at];
    for (std::size_t index = at + 1; index < code.size(); ++index) {
        if (code[index] == '\\')
            ++index;
        else if (code[index] == quote)
            return index + 1;
    }
    return code.size();
}

/// The first argument of the macro whose parenthesis opens at `open`, split as the preprocessor splits it (at a comma
/// outside parentheses) and spelt as its `#` spells it (each run of blanks and comments one blank, none at the ends).
std::string firstArgument(const std::string& code, std::size_t open)
{
    std::string argument;
    bool blank = false;
    int depth = 0;
    const auto append = [&](std::string_view text) {
        if (blank && !argument.empty())
            argument += ' ';
        blank = false;
        argument += text;
    };
    for (std::size_t index = open + 1; index < code.size();) {
        const char character = code[index];
        if (character == '"' || character == '\'') {
            const std::size_t end = afterLiteral(code, index);
            append(std::string_view(code).substr(index, end - index));
            index = end;
            continue;
        }
        if (code.compare(index, 2, "//") == 0) {
            index = code.find('\n', index);
            blank = true;
            continue;
        }
        if (code.compare(index, 2, "/*") == 0) {
            index = code.find("*/", index) + 2;
            blank = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(character))) {
            blank = true;
        } else if (character == ',' && depth == 0) {
            break;
        } else {
            if (character == '(')
                ++depth;
            if (character == ')' && depth-- == 0)
                break;
            append(std::string_view(&code[index], 1));
        }
        ++index;
    }
    return argument;
}

} // namespace

std::wstring codeIn(std::wstring_view message)
{
    static const std::wregex mangledType(
        LR"((^|[^A-Za-z0-9_])(St[0-9]+[a-z_]+|N[0-9]+[A-Za-z_]+[0-9]+[A-Za-z_0-9]*E)\b)");
    std::wcmatch mangled;
    if (std::regex_search(message.data(), message.data() + message.size(), mangled, mangledType))
        return mangled[2].str();

    // A condition comes before ": ", or before the colon that ends the message where its sentence is empty.
    for (std::size_t colon = message.find(L':'); colon != message.npos; colon = message.find(L':', colon + 1)) {
        const bool endsClause = colon + 1 == message.size() || std::iswspace(message[colon + 1]);
        if (!endsClause)
            continue;
        const std::wstring_view clause = clauseBefore(message, colon);
        if (readsAsCode(clause))
            return std::wstring(clause);
    }
    return {};
}

void expectNoCode(std::wstring_view message)
{
    const std::wstring code = codeIn(message);
    EXPECT_TRUE(code.empty()) << "A host is shown code, \""
                              << std::wstring_convert<std::codecvt_utf8<wchar_t>>().to_bytes(code) << "\", in: "
                              << std::wstring_convert<std::codecvt_utf8<wchar_t>>().to_bytes(std::wstring(message));
}

std::vector<std::string> enforcedConditions(const std::string& folder)
{
    std::vector<std::string> conditions;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        const std::string code = contentsOf(entry.path());
        for (const std::string_view macro : {"KIV_ENFORCE(", "MXF_ENFORCE("}) {
            for (std::size_t at = code.find(macro); at != code.npos; at = code.find(macro, at + 1)) {
                const bool partOfAnother =
                    at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_');
                const bool defined =
                    code.rfind("#define ", at) != code.npos && code.find('\n', code.rfind("#define ", at)) > at;
                if (!partOfAnother && !defined)
                    conditions.push_back(firstArgument(code, at + macro.size() - 1));
            }
        }
    }
    return conditions;
}

} // namespace TestSupport

/*
 * Splits the arguments into options and paths once, in the constructor, and interprets an option's
 * text only when a caller asks for it, so a bad number or kind throws from the accessor and not
 * from the constructor. Paths keep their order, which `takeOutput` and `setUpInput` rely on: the
 * output is taken off the end first, and what remains becomes the job's input. Numbers all pass
 * through `parseNumber`, and paths for the library through `location`.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <codecvt>
#include <filesystem>
#include <locale>

namespace Example {

using Vantrel::AssetKind;

namespace {

using Utf8 = std::wstring_convert<std::codecvt_utf8<wchar_t>>;

const std::map<std::string, AssetKind> kinds = {
    {"op1a", AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET},
    {"opatom", AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET},
    {"sequence", AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET},
    {"imf", AssetKind::IMF_MEDIA_ASSET},
    {"wave", AssetKind::WAVE_MEDIA_ASSET},
};

Vantrel::Core::Int64 parseNumber(const std::string& text, Vantrel::Core::Int64 least)
{
    Vantrel::Core::Int64 number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // `end` stops at the first character that is no digit, so "2s" fails here although 2 was read;
    // empty text and overflow come back in `error`.
    if (error != std::errc() || *end != 0 || number < least)
        throw UsageError("'" + text + "' is not a whole number of at least " + std::to_string(least));
    return number;
}

} // namespace

Vantrel::Core::Rational parseSeconds(const std::string& text)
{
    const std::size_t slash = text.find('/');
    // "1001/500" gives 1001 over 500, and "2" gives 2 over 1. The divisor's least value of 1 keeps
    // out a zero denominator.
    return {parseNumber(text.substr(0, slash), 0), slash == text.npos ? 1 : parseNumber(text.substr(slash + 1), 1)};
}

CommandLine::CommandLine(int argc, char** argv, const std::vector<std::string>& knownOptions)
{
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--help" || argument == "-h")
            throw HelpRequested();
        if (!argument.starts_with("--"))
            m_paths.push_back(argument);
        else if (std::find(knownOptions.begin(), knownOptions.end(), argument) == knownOptions.end())
            throw UsageError("unknown option " + argument);
        else if (argument == "--verbose")
            m_options[argument] = "";
        else if (++index < argc)
            m_options[argument] = argv[index];
        else
            throw UsageError(argument + " needs a value");
    }
}

std::string CommandLine::value(const std::string& option, const std::string& fallback) const
{
    return has(option) ? m_options.at(option) : fallback;
}

AssetKind CommandLine::kind(const std::string& option) const
{
    const auto found = kinds.find(value(option, "op1a"));
    if (found == kinds.end())
        throw UsageError("unknown kind '" + value(option) + "'");
    return found->second;
}

Vantrel::Core::Int64 CommandLine::hangInterval() const
{
    return parseNumber(value("--wait", "10000"), 1);
}

Vantrel::InputMediaCut_ptr CommandLine::cut() const
{
    if (!has("--cut"))
        return nullptr;
    const std::string text = value("--cut");
    const std::size_t colon = text.find(':');
    if (colon == text.npos)
        throw UsageError("--cut takes START:LENGTH or START:end");
    // The library reads a negative length as "to the end".
    const std::string length = text.substr(colon + 1);
    // `parseNumber` refuses negatives, so only the word "end" can produce this length.
    const Vantrel::Core::Rational toTheEnd{-1, 1};
    return Vantrel::Core::makeShared<Vantrel::InputMediaCut>(parseSeconds(text.substr(0, colon)),
                                                             length == "end" ? toTheEnd : parseSeconds(length));
}

std::string CommandLine::takeOutput()
{
    // Two paths at least, so that one is left as input.
    if (m_paths.size() < 2)
        throw UsageError("an input and an output are needed");
    const std::string output = m_paths.back();
    m_paths.pop_back();
    return output;
}

void CommandLine::setUpInput(Vantrel::JobDefinition& job) const
{
    if (m_paths.empty())
        throw UsageError("an input is needed");

    Vantrel::FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(kind("--from"));
    for (const std::string& path : m_paths) {
        // Compares addresses, not text: only the first element counts, even if its path is
        // repeated.
        const bool startsPackage = input.assetKind() == AssetKind::IMF_MEDIA_ASSET && &path == &m_paths.front();
        if (startsPackage || path.ends_with(".aaf"))
            input.metaFilePath(location(path).c_str());
        else
            input.pushBackMediaFilePath(location(path).c_str());
    }
}

std::wstring widen(const std::string& text)
{
    return Utf8().from_bytes(text);
}

std::string narrow(const std::wstring& text)
{
    // With this replacement text a failed conversion returns it instead of throwing, which matters
    // to handlers that are already reporting an error; `widen` has none and throws.
    return Utf8("(text that cannot be shown)").to_bytes(text);
}

std::wstring location(const std::string& pathOrURL)
{
    return widen(pathOrURL.find("://") != pathOrURL.npos ? pathOrURL : std::filesystem::absolute(pathOrURL).string());
}

} // namespace Example

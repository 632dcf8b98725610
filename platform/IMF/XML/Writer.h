#pragma once

#include "platform/IMF/Types/Types.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace IMF::SDK::XML {

/// Writes one UTF-8 document, element by element, indented. Names are given as written, with their prefixes.
class Writer {
public:
    using Attributes = std::vector<std::pair<std::string, std::wstring>>;

    Writer();

    void open(std::string_view name, const Attributes& attributes = {});
    void close();
    /// An element that holds text only.
    void leaf(std::string_view name, const std::wstring& text, const Attributes& attributes = {});
    /// Text with its language.
    void userText(std::string_view name, const Types::UserText& text)
    {
        leaf(name, text.text(), {{"language", text.language()}});
    }
    /// A complete element written elsewhere, without prologue.
    void fragment(std::string_view xml);

    /// The document; every element must have been closed.
    std::string finish();

private:
    void indent();

    std::string m_text;
    std::vector<std::string> m_open;
};

/// Text and attribute values as XML 1.0 may hold them: the markup characters escaped, and characters that it
/// cannot hold at all left out.
std::string escaped(std::wstring_view text);

/// Writes the whole file anew; throws `IMFSDKException` on failure. `opened`, unless empty, is called once the file is
/// open, before anything of it is written over: a failure before then has left whatever was at the path as it was.
void writeFile(const std::wstring& path, const std::string& text, const std::function<void()>& opened = {});

} // namespace IMF::SDK::XML

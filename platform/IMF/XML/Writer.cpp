/*
 * Builds an XML document as one string in memory and, as a separate step, writes text to a file.
 * The names of the elements still open form a stack: its depth sets the indentation and closing
 * tags take their names from it. Handing over the document moves the string out, so a writer
 * serves for one document.
 */
#include "platform/IMF/XML/Writer.h"

#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Types/Platform.h"
#include "platform/Machine/SystemError.h"
#include "platform/XML/Characters.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace IMF::SDK::XML {
// A carriage return becomes a reference because a parser turns a literal one into a line feed.
// Apostrophes stay, as attribute values stand between double quotes.
std::string escaped(std::wstring_view text)
{
    std::wstring result;
    result.reserve(text.size());
    for (const wchar_t character : text) {
        switch (character) {
        case L'&': result += L"&amp;"; break;
        case L'<': result += L"&lt;"; break;
        case L'>': result += L"&gt;"; break;
        case L'"': result += L"&quot;"; break;
        case L'\r': result += L"&#13;"; break;
        default:
            if (ConfinedXML::isDocumentCharacter(character))
                result += character;
        }
    }
    return MXF::SDK::Platform::wstringToString(result);
}

Writer::Writer() : m_text("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n") {}

void Writer::indent()
{
    m_text.append(2 * m_open.size(), ' ');
}

void Writer::open(std::string_view name, const Attributes& attributes)
{
    indent();
    m_text.append("<").append(name);
    for (const auto& [attribute, value] : attributes)
        m_text.append(" ").append(attribute).append("=\"").append(escaped(value)).append("\"");
    m_text.append(">\n");
    m_open.emplace_back(name);
}

void Writer::close()
{
    // An element must be open here. The stack shrinks before the indentation, so that with two
    // elements open the inner closing tag gets two spaces, like its opening tag.
    const std::string name = std::move(m_open.back());
    m_open.pop_back();
    indent();
    m_text.append("</").append(name).append(">\n");
}

void Writer::leaf(std::string_view name, const std::wstring& text, const Attributes& attributes)
{
    indent();
    m_text.append("<").append(name);
    for (const auto& [attribute, value] : attributes)
        m_text.append(" ").append(attribute).append("=\"").append(escaped(value)).append("\"");
    m_text.append(">").append(escaped(text)).append("</").append(name).append(">\n");
}

void Writer::fragment(std::string_view xml)
{
    // Written as it comes: indenting its lines would change the text of its elements.
    m_text.append(xml);
    if (!xml.ends_with('\n'))
        m_text.append("\n");
}

std::string Writer::finish()
{
    if (!m_open.empty())
        throw Exceptions::IMFSDKException(L"An XML element was left open.");
    return std::move(m_text);
}

void writeFile(const std::wstring& path, const std::string& text, const std::function<void()>& opened)
{
    const auto fail = [&path](int error) {
        throw Exceptions::IOError(L"Cannot write the file '" + path + L"': " +
                                  MXF::SDK::Platform::stringToWstring(Machine::systemErrorText(error)) + L".");
    };
    const std::string narrowPath = MXF::SDK::Platform::wstringToString(path);
    const int descriptor = ::open(narrowPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        fail(errno);
    if (opened) {
        // No destructor closes the descriptor, so an exception must do it on its way out.
        try {
            opened();
        } catch (...) {
            ::close(descriptor);
            throw;
        }
    }
    // A write may take less than it is given: after 4096 of 10000 bytes, the next call starts at
    // offset 4096 with 5904 left.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // Read before closing, which may change `errno`; a write of zero bytes sets none and
            // is reported as `EIO`.
            const int error = count < 0 ? errno : EIO;
            ::close(descriptor);
            fail(error);
        }
        done += static_cast<std::size_t>(count);
    }
    // A network share may report only here that what it was given is lost.
    if (::close(descriptor) != 0 && errno != EINTR)
        fail(errno);
}

} // namespace IMF::SDK::XML

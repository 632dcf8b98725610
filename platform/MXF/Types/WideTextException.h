#pragma once

#include <source_location>
#include <string>

namespace MXF::SDK::Templates {

/// What the exception families of the MXF, AAF and IMF layers have in common. Each family has a root of its own,
/// by which it is caught; none is a `std::exception`.
class WideTextException {
public:
    /// Narrow text is UTF-8. `file` is not copied: it is a literal.
    WideTextException(std::wstring text, const char* file, int line);
    WideTextException(const std::string& text, const char* file, int line);
    explicit WideTextException(std::wstring text, std::source_location where = std::source_location::current());
    explicit WideTextException(const std::string& text, std::source_location where = std::source_location::current());
    virtual ~WideTextException();

    /// The text alone, without file and line.
    virtual const wchar_t* what() const noexcept;
    const char* file() const noexcept { return m_file; }
    int line() const noexcept { return m_line; }

private:
    std::wstring m_text;
    const char* m_file;
    int m_line;
};

} // namespace MXF::SDK::Templates

/// Declares an exception class that adds nothing to its base but a type to catch.
// The arguments name classes, which cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define MXF_DECLARE_EXCEPTION(Name, Base)                                                                              \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Parent = Base;                                                                                           \
        using Parent::Parent;                                                                                          \
    }
// NOLINTEND(bugprone-macro-parentheses)

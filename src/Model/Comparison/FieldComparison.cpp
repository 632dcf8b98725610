#include "Model/Comparison/FieldComparison.h"

#include <ostream>

namespace Vantrel::Utilities {

std::wstring FieldComparison::Label::str() const
{
    std::wstring text = m_parent ? m_parent->str() : std::wstring();
    text += m_text;
    if (m_index)
        text.append(std::to_wstring(*m_index)).append(m_afterIndex);
    return text;
}

bool FieldComparison::sameCount(const Label& label, std::uint64_t lhs, std::uint64_t rhs, std::wstring_view bypassLine)
{
    value(label, lhs, rhs);
    if (lhs != rhs && !bypassLine.empty())
        difference(bypassLine);
    return lhs == rhs;
}

bool FieldComparison::sameSequenceSize(const Label& label, std::uint64_t lhs, std::uint64_t rhs)
{
    if (sameCount({label, L" size"}, lhs, rhs))
        return true;
    if (m_out)
        difference(L"Different size of vector '" + label.str() + L"', bypassing value comparison.");
    return false;
}

void FieldComparison::absence(const Label& label, std::wstring_view verb, bool onLeft)
{
    m_equal = false;
    if (m_out) {
        *m_out << label.str() << verb
               << (onLeft ? L" nullptr on lhs side, but not on rhs side.\n"
                          : L" nullptr on rhs side, but not on lhs side.\n");
    }
}

void FieldComparison::typeMismatch(std::wstring_view kind, std::wstring_view typeName)
{
    m_equal = false;
    if (m_out) {
        *m_out << kind << L" are not both of type " << typeName
               << L", so comparison of specific track type cannot be performed.\n";
    }
}

void FieldComparison::difference(std::wstring_view line)
{
    m_equal = false;
    if (m_out)
        *m_out << line << L'\n';
}

} // namespace Vantrel::Utilities

/*
 * Supplies the texts of two kinds of warning by looking up their ids. A generic warning composes
 * its full text once, at construction, and keeps it with its details and origin. A processing
 * warning looks its text up on each request. Both use the same lookup, which answers an id outside
 * the table with a fallback text.
 */
#include <Vantrel/GenericIdWarning.h>
#include <Vantrel/ProcessingIdWarning.h>

#include <span>
#include <string>

namespace Vantrel {

namespace {

// Both are indexed by the warning's id.
constexpr const wchar_t* genericTexts[] = {
    L"Unspecified warning",
};

// Position decides the meaning: id 2 gives "The writer thread is stalled". Inserting a text in the
// middle would shift those after it.
constexpr const wchar_t* processingTexts[] = {
    L"The reader thread is stalled",
    L"The reader thread is stalled during preloading for writer initialization",
    L"The writer thread is stalled",
    L"Both reader and writer thread are stalled",
};

const wchar_t* textOf(std::span<const wchar_t* const> texts, Core::Int32 id)
{
    // A negative id becomes a very large unsigned value, so the one comparison below rejects it as
    // well: -1 gives "Unknown warning".
    const auto index = static_cast<std::size_t>(id);
    return index < texts.size() ? texts[index] : L"Unknown warning";
}

} // namespace

struct GenericIdWarning::Impl {
    // Members are initialised in the order of their declaration, so id is set before text uses it.
    // Null details become empty text, because a wstring must not be built from a null pointer.
    Impl(WarningId warningId, const wchar_t* details, const Core::SharedPtr<IWarningUID>& origin)
        : id(warningId), detailedInfo(details ? details : L""), text(textOf(genericTexts, id)), uid(origin)
    {
        // Id 0 with details "disk full" gives "Unspecified warning. Detailed info: disk full".
        // Empty details leave the table's text alone.
        if (!detailedInfo.empty())
            text += L". Detailed info: " + detailedInfo;
    }

    WarningId id;
    std::wstring detailedInfo;
    std::wstring text;
    Core::SharedPtr<IWarningUID> uid;
};

// The placeholder counts as details, so it shows up both in getDetailedInfo and at the end of
// asString.
GenericIdWarning::GenericIdWarning(WarningId id, const Core::SharedPtr<IWarningUID>& uid)
    : GenericIdWarning(id, L"No detailed information", uid)
{
}

GenericIdWarning::GenericIdWarning(WarningId id, const wchar_t* detailedInfo, const Core::SharedPtr<IWarningUID>& uid)
    : m_impl(std::make_unique<Impl>(id, detailedInfo, uid))
{
}

// The texts are duplicated, but the origin stays shared with the source.
GenericIdWarning::GenericIdWarning(const GenericIdWarning& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

GenericIdWarning::~GenericIdWarning() = default;

Core::SharedPtr<IWarning> GenericIdWarning::clone() const
{
    return Core::makeShared<GenericIdWarning>(*this);
}

const wchar_t* GenericIdWarning::asString() const
{
    return m_impl->text.c_str();
}

// The result is not owned by the caller, and is null if the warning was made with a null origin.
const IWarningUID* GenericIdWarning::getUID() const
{
    return m_impl->uid.get();
}

Core::Int32 GenericIdWarning::getId() const
{
    return m_impl->id;
}

const wchar_t* GenericIdWarning::getDetailedInfo() const
{
    return m_impl->detailedInfo.c_str();
}

Core::SharedPtr<IWarning> ProcessingIdWarning::clone() const
{
    return Core::makeShared<ProcessingIdWarning>(*this);
}

const wchar_t* ProcessingIdWarning::asString() const
{
    // Returns a string literal, which stays valid after the warning is gone; the generic warning's
    // text does not.
    return textOf(processingTexts, m_id);
}

} // namespace Vantrel

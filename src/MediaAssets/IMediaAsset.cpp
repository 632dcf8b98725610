/*
 * Keeps a video and an audio template text in a private Impl that both constructors here allocate,
 * so the other methods dereference m_impl unchecked.
 */
#include <Vantrel/IMediaAsset.h>

#include <string>

namespace Vantrel {

struct IMediaAsset::Impl {
    bool operator==(const Impl&) const = default;

    std::wstring m_videoTemplate;
    std::wstring m_audioTemplate;
};

IMediaAsset::IMediaAsset() : m_impl(std::make_unique<Impl>()) {}

// Copies the texts themselves, so a later setter call on one asset leaves the other unchanged.
IMediaAsset::IMediaAsset(const IMediaAsset& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

IMediaAsset& IMediaAsset::operator=(const IMediaAsset& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

IMediaAsset::~IMediaAsset() = default;

bool IMediaAsset::equals(const IMediaAsset& other) const
{
    return *m_impl == *other.m_impl;
}

const wchar_t* IMediaAsset::videoTemplate() const
{
    return m_impl->m_videoTemplate.c_str();
}

void IMediaAsset::videoTemplate(const wchar_t* label)
{
    // Null is stored as an empty text: it compares equal to one, and the getter still returns a
    // valid pointer.
    m_impl->m_videoTemplate = label ? label : L"";
}

const wchar_t* IMediaAsset::audioTemplate() const
{
    return m_impl->m_audioTemplate.c_str();
}

void IMediaAsset::audioTemplate(const wchar_t* label)
{
    m_impl->m_audioTemplate = label ? label : L"";
}

} // namespace Vantrel

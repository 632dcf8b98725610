/*
 * Holds the description of a media asset made of files: a meta file path, an ordered list of media
 * file paths, and the options that go with them. Paths are made absolute on their way in, so the
 * getters return the stored form and not the caller's text. Everything a copy takes over sits in
 * one nested struct, which copying and assignment transfer whole; the source creation listener
 * stays outside it. Text getters return pointers into the asset's own strings, which hold only
 * until the value is changed or the asset is destroyed.
 */
#include <Vantrel/FileBasedAsset.h>

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/PathUtils.h"
#include "Utilities/QVPathUtils.h"

#include <string>
#include <vector>

namespace Vantrel {

namespace {

std::wstring normalizedPath(const wchar_t* given)
{
    std::wstring path = given;
    // An empty path means none and must stay empty; making it absolute would turn it into a real
    // location. Absolute paths only have their separators adjusted, while a relative one is also
    // reported, because its result depends on how it is resolved at this moment.
    if (path.empty() || Utilities::QVPathUtils::isAbsolute(given)) {
        Kiv::Utilities::PathUtils::makePreferred(path);
        return path;
    }
    Utilities::QVPathUtils::makeAbsolute(path);
    VANTREL_LOG_WARN(L"Provided path to FileBasedAsset '"
                     << given << L"' is not an absolute path. Converting it to an absolute: '" << path << L"'.");
    return path;
}

} // namespace

struct FileBasedAsset::Impl {
    /// What a copy of the asset takes over.
    struct Copied {
        std::wstring m_metaFilePath;
        std::vector<std::wstring> m_mediaFilePaths;
        AssetKind m_kind = UNKNOWN_MEDIA_ASSET;
        std::string m_presetsAndOverrides;
        FileWritingPolicy_ptr m_fileWritingPolicy;
        std::shared_ptr<const UserProductInfo> m_userProductInfo;
    };

    Copied m_fields;
    // Kept out of Copied, so a copied asset starts without a listener and an assigned one keeps
    // the listener it had.
    ISourceCreationListener_ptr m_sourceCreationListener;
};

FileBasedAsset::FileBasedAsset() : m_impl(std::make_unique<Impl>()) {}

FileBasedAsset::FileBasedAsset(const FileBasedAsset& other) : IMediaAsset(other), m_impl(std::make_unique<Impl>())
{
    m_impl->m_fields = other.m_impl->m_fields;
}

FileBasedAsset& FileBasedAsset::operator=(const FileBasedAsset& other)
{
    IMediaAsset::operator=(other);
    m_impl->m_fields = other.m_impl->m_fields;
    return *this;
}

FileBasedAsset::~FileBasedAsset() = default;

bool FileBasedAsset::equals(const IMediaAsset& other) const
{
    // Accepts classes derived from FileBasedAsset as well. The paths are compared as stored text,
    // and the media files in order, so the same files pushed in another order make the assets
    // unequal.
    const auto* otherFiles = dynamic_cast<const FileBasedAsset*>(&other);
    if (!otherFiles || !IMediaAsset::equals(other))
        return false;
    const Impl::Copied& left = m_impl->m_fields;
    const Impl::Copied& right = otherFiles->m_impl->m_fields;
    return left.m_metaFilePath == right.m_metaFilePath && left.m_mediaFilePaths == right.m_mediaFilePaths &&
           left.m_kind == right.m_kind;
}

const wchar_t* FileBasedAsset::metaFilePath() const
{
    return m_impl->m_fields.m_metaFilePath.c_str();
}

void FileBasedAsset::metaFilePath(const wchar_t* newValue)
{
    // Tested first because building a std::wstring from a null pointer is undefined behaviour.
    if (newValue == nullptr)
        KIV_THROW(InvalidValue, L"Cannot set metaFilePath to NULLs. Give an empty text for none.");
    m_impl->m_fields.m_metaFilePath = normalizedPath(newValue);
}

std::size_t FileBasedAsset::mediaFilePathsCount() const
{
    return m_impl->m_fields.m_mediaFilePaths.size();
}

const wchar_t* FileBasedAsset::mediaFilePath(std::size_t index) const
{
    // With two paths, indexes 0 and 1 are valid and 2 throws. The index is unsigned, so a negative
    // argument becomes a huge number and throws too.
    if (index >= mediaFilePathsCount())
        KIV_THROW(IndexOutOfBounds,
                  L"Trying to access an index to a media file path index that doesn't exist. There is "
                  L"no media file path "
                      << index << L": the asset has " << mediaFilePathsCount() << L", counted from 0.");
    // Adding another path can move the strings to new storage, so fetch this pointer again after a
    // push.
    return m_impl->m_fields.m_mediaFilePaths[index].c_str();
}

void FileBasedAsset::pushBackMediaFilePath(const wchar_t* filepath)
{
    if (filepath == nullptr)
        KIV_THROW(InvalidValue, L"Cannot push NULL mediaFilePath.");
    m_impl->m_fields.m_mediaFilePaths.push_back(normalizedPath(filepath));
}

void FileBasedAsset::clearMediaFilePaths()
{
    m_impl->m_fields.m_mediaFilePaths.clear();
}

AssetKind FileBasedAsset::assetKind() const
{
    return m_impl->m_fields.m_kind;
}

void FileBasedAsset::assetKind(AssetKind kind)
{
    m_impl->m_fields.m_kind = kind;
}

const char* FileBasedAsset::presetsAndOverrides() const
{
    return m_impl->m_fields.m_presetsAndOverrides.c_str();
}

void FileBasedAsset::presetsAndOverrides(const char* document)
{
    if (document == nullptr)
        KIV_THROW(InvalidValue, L"Cannot set presetsAndOverrides to NULL. Give an empty text, or call "
                                L"clearPresetsAndOverrides, for none.");
    m_impl->m_fields.m_presetsAndOverrides = document;
}

void FileBasedAsset::clearPresetsAndOverrides()
{
    m_impl->m_fields.m_presetsAndOverrides.clear();
}

FileWritingPolicy* FileBasedAsset::fileWritingPolicy() const
{
    return m_impl->m_fields.m_fileWritingPolicy.get();
}

void FileBasedAsset::setFileWritingPolicy(const FileWritingPolicy_ptr& policy)
{
    m_impl->m_fields.m_fileWritingPolicy = policy;
    // The policy is stored before this test, which only warns. It looks at the policy as it is
    // now; a change made to it later is not examined here. A null policy is accepted and skips the
    // test.
    if (policy && policy->maximumDuration() && !policy->optimizeForReadWhileWrite()) {
        VANTREL_LOG_WARN(L"FileBasedPolicy::maximumDuration is set but will be ignored due to policy has "
                         L"'optimizeForReadWhileWrite' mode disabled.");
    }
}

const UserProductInfo* FileBasedAsset::userProductInfo() const
{
    return m_impl->m_fields.m_userProductInfo.get();
}

void FileBasedAsset::setUserProductInfo(const UserProductInfo& product)
{
    // Stores a copy, so the caller's object may go away. The old object is replaced and not
    // altered, which leaves asset copies that share it unaffected.
    m_impl->m_fields.m_userProductInfo = std::make_shared<UserProductInfo>(product);
}

ISourceCreationListener_ptr FileBasedAsset::sourceCreationListener() const
{
    return m_impl->m_sourceCreationListener;
}

void FileBasedAsset::setSourceCreationListener(const ISourceCreationListener_ptr& listener)
{
    m_impl->m_sourceCreationListener = listener;
}

} // namespace Vantrel

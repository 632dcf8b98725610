#pragma once

#include <Vantrel/AssetKind.h>
#include <Vantrel/Export.h>
#include <Vantrel/FileWritingPolicy.h>
#include <Vantrel/IMediaAsset.h>
#include <Vantrel/ISourceCreationListener.h>
#include <Vantrel/UserProductInfo.h>

#include <cstddef>
#include <memory>

namespace Vantrel {

/// An input or a target that lives in files, named by paths or URLs.
///
/// A relative path is made absolute as it is set, with a warning; in an absolute one backslashes become slashes.
/// A text that is handed out stays valid until its field changes. Two assets are equal when their templates, paths
/// and kinds are.
class VANTREL_API FileBasedAsset : public IMediaAsset {
public:
    using AssetKind = Vantrel::AssetKind;
    using enum Vantrel::AssetKind;

    FileBasedAsset();
    /// Copying shares the writing policy and the product, and leaves out the listener.
    FileBasedAsset(const FileBasedAsset& other);
    FileBasedAsset& operator=(const FileBasedAsset& other);
    ~FileBasedAsset() override;

    /// The file that describes media whose essence lies in other files, such as the AAF of a master clip.
    const wchar_t* metaFilePath() const;
    void metaFilePath(const wchar_t* newValue);

    std::size_t mediaFilePathsCount() const;
    /// Throws `IndexOutOfBounds`.
    const wchar_t* mediaFilePath(std::size_t index) const;
    void pushBackMediaFilePath(const wchar_t* filepath);
    void clearMediaFilePaths();

    AssetKind assetKind() const;
    void assetKind(AssetKind kind);

    /// An XML document in UTF-8; empty when there is none.
    const char* presetsAndOverrides() const;
    void presetsAndOverrides(const char* document);
    void clearPresetsAndOverrides();

    /// Null when not set.
    FileWritingPolicy* fileWritingPolicy() const;
    void setFileWritingPolicy(const FileWritingPolicy_ptr& policy);

    /// The product that the written files name as their maker; null when not set. MXF and IMF targets need one.
    const UserProductInfo* userProductInfo() const;
    void setUserProductInfo(const UserProductInfo& product);

    /// Empty when not set.
    ISourceCreationListener_ptr sourceCreationListener() const;
    void setSourceCreationListener(const ISourceCreationListener_ptr& listener);

protected:
    bool equals(const IMediaAsset& other) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

using FileBasedAsset_ptr = Core::SharedPtr<FileBasedAsset>;

} // namespace Vantrel

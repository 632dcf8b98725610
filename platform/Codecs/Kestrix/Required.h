#pragma once

#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Kestrix/Node.h"

// Read what a caller's node must have, and throw `CodecError` if it has not.
namespace codecs {

template <class T>
T required(const IKXNode& node, std::uint32_t key)
{
    if (auto value = node.Find<T>(key))
        return *std::move(value);
    throw CodecError("A node lacks the field " + fourccText(key) + '.');
}

template <class T>
T required(const IKXNode& node, const std::string& path)
{
    if (auto value = node.Find<T>(path))
        return *std::move(value);
    throw CodecError("A query lacks the entry " + path + '.');
}

inline ConstNIBPtr<IKXNode> requiredChild(const IKXNode& node, std::uint32_t key)
{
    if (auto child = node.FindChild(key))
        return child;
    throw CodecError("A node lacks the child " + fourccText(key) + '.');
}

} // namespace codecs

#pragma once

#include <cstddef>
#include <memory>

namespace Kiv {

namespace DataIO {
class BufferHolder;
}

class ISerializer;

/// Is told of every element that a serializer adds, synchronously and on the writing thread.
class ISerializerListener {
public:
    virtual ~ISerializerListener() = default;

    /// After `startNode` the new element is the current one, so the listener may write into it.
    virtual void nodeAdded(ISerializer& serializer, const wchar_t* name) = 0;
};

/// Writes one document from top to bottom, for one thread at a time. It holds a current element, at first the
/// root. Names are local names: the serializer finds their namespaces.
class ISerializer {
public:
    virtual ~ISerializer() = default;

    /// An empty pointer removes the listener.
    virtual void setListener(std::shared_ptr<ISerializerListener> listener) = 0;

    /// Adds a child and makes it the current element until the matching `endNode`.
    virtual void startNode(const wchar_t* name) = 0;
    virtual void endNode() = 0;

    /// Adds a child that holds a text; the current element stays.
    virtual void appendNode(const wchar_t* name, const wchar_t* value) = 0;

    /// Adds a child that holds bytes, in Base64 or hexadecimal as its schema type asks.
    virtual void appendBinaryNode(const wchar_t* name, DataIO::BufferHolder data) = 0;
    virtual void appendBinaryNode(const wchar_t* name, const unsigned char* data, std::size_t size) = 0;

    virtual void appendAttribute(const wchar_t* name, const wchar_t* value) = 0;

    /// Sets the text of the current element, which must have no children.
    virtual void setTextValue(const wchar_t* text) = 0;

    /// Names the derived type of the current element, whose declared type must be abstract.
    virtual void setNodeType(const wchar_t* typeName) = 0;
};

} // namespace Kiv

#pragma once

#include "platform/Codecs/Kestrix/Kestrix.h"
#include "platform/Codecs/Kestrix/PictureNodes.h"
#include "platform/Components/ComponentFactory.h"

#include <string>
#include <vector>

/// Drives the codec layers as the processors do.
namespace CodecHarness {

using Units = std::vector<std::string>;

/// A factory in which the layers are registered.
IUzoComponentFactory& factory();

template <class Interface>
UzoPtr<Interface> create(const _uzoUID& classId)
{
    return Jovix::Uzo::createComponent<Interface>(factory(), classId);
}

NIBPtr<codecs::IKXBufferProvider> bufferProvider();

/// One transform and the uncompressed formats that it offers; empty if it was refused.
struct Offer {
    ConstNIBPtr<codecs::IKXTransformProvider> provider;
    ConstNIBPtr<codecs::IKXNode> parameters;
    ConstNIBPtr<codecs::IKXNode> given; ///< The target of an encoder, else the source.
    bool encodes = false;
    codecs::KXNodeList formats;

    explicit operator bool() const { return !formats.empty(); }
    Pixels::BufferFormat buffer(std::size_t index = 0) const { return codecs::readPicture(*formats.at(index)).buffer; }
    /// Puts what it makes into buffers of `output`, or of `bufferProvider()` without one.
    NIBPtr<codecs::IKXTransformDriverSB> driver(std::size_t index = 0, std::uint32_t threads = 2,
                                                NIBPtr<codecs::IKXBufferProvider> output = nullptr) const;
};

Offer encoderOf(const std::string& preset, const codecs::IKXNode& query);
Offer decoderOf(const codecs::IKXNode& query);
Offer converterOf(const codecs::UncompressedPicture& source, ConstNIBPtr<codecs::IKXNode> parameters = nullptr);

NIBPtr<codecs::IKXNode> encodeQuery(unsigned width, unsigned height, bool interlaced, codecs::rational_t rate);
/// `item` is the last eight bytes of the coding label, or as many of them as are not 0.
NIBPtr<codecs::IKXNode> identifyQuery(const std::string& item, const Pixels::BufferFormat& picture);
_uzoUID codingLabel(const std::string& item);

struct Outcome {
    Units units;
    std::string error;
};

/// Pushes each unit in so many pieces, flushes, and collects what comes out.
Outcome run(codecs::IKXTransformDriverSB& driver, const Units& input, std::size_t pieces = 1);
Outcome run(codecs::IGOPCloser& closer, const Units& input);
void push(codecs::IKXAsyncStream& stream, const std::string& unit, codecs::UnitBoundary boundary = {});

std::string joined(const Units& units);
Units split(const std::string& bytes, std::size_t unitSize);

/// ffprobe's values for `entries`, such as "stream=profile,level", one line for each section.
std::string probe(const std::string& demuxer, const std::string& stream, const std::string& entries);

} // namespace CodecHarness

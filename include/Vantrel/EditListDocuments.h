#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/QVBufferHolder.h>
#include <Vantrel/Types.h>

#include <cstddef>
#include <memory>

// The two documents of edit lists that hosts read and write. Both are validated against the schemas that the library
// carries, "EditListInfo.xsd" and "SimpleSequenceLocatorMap.xsd", while they are read and before they are written.

namespace Vantrel {

/// An edit list in its document form ("EditListInfo.xsd", namespace "urn:ZUVO:Vantrel:EditListInfo"): tracks that
/// play side by side on one timeline, each a sequence of clips of a source track or fillers, with times in seconds, and
/// the timecode of the first frame. A clip's source is written as its identity and the description of the track it
/// plays. For one thread at a time.
class VANTREL_API EditListInfo : public Core::PublicAllocation {
public:
    /// An edit list without tracks, which has no document until tracks are loaded into it.
    EditListInfo();
    ~EditListInfo();
    EditListInfo(const EditListInfo&) = delete;
    EditListInfo& operator=(const EditListInfo&) = delete;

    /// Adds the tracks of a whole document and takes its start timecode. Throws `IOError` for a document that is
    /// malformed or that the schema refuses, `ParseError` for one without a root element or with a clip whose source
    /// lacks the description of its track or has a track index above 65535 (a source holds its track at that index,
    /// so the indices of all clips of one document, each plus one, may add up to 65,536 and 256 a clip), and
    /// `InvalidFormat` for a source identity that is not hexadecimal, and `InvalidValue` for a null `data` with a
    /// `size` above zero. The tracks read before a failure stay.
    void load(const unsigned char* data, std::size_t size);

    /// The document, pretty-printed in UTF-8. Throws `ParseError` for an edit list that the schema refuses, as one
    /// without tracks is.
    DataIO::QVBufferHolder editListInfoXML() const;

private:
    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

class NetworkLocatorMapParser;

/// The document of a map, pretty-printed in UTF-8. Throws `ParseError` for an empty map, which the schema refuses.
VANTREL_API DataIO::QVBufferHolder serializeToXML(const NetworkLocatorMapParser& map);

/// Where the sources of a simple-sequence AAF composition lie: the media file of each top-level file package, by the
/// package's UMID. Its document ("SimpleSequenceLocatorMap.xsd", namespace
/// "urn:ZUVO:Vantrel:SimpleSequenceLocatorMap") is the one media file path of a `SIMPLE_SEQUENCE_AAF_MEDIA_ASSET`
/// input. The map only grows, and keeps the first media file given for a package. For one thread at a time.
class VANTREL_API NetworkLocatorMapParser : public Core::PublicAllocation {
public:
    NetworkLocatorMapParser();
    ~NetworkLocatorMapParser();
    NetworkLocatorMapParser(const NetworkLocatorMapParser&) = delete;
    NetworkLocatorMapParser& operator=(const NetworkLocatorMapParser&) = delete;

    /// Adds the entries of a whole document, UTF-8 ending in a zero byte; null or empty adds nothing. Throws
    /// `InvalidFormat` for a document that is malformed, that the schema refuses or that has no root element, its
    /// message naming the parser's first error with its line and column; the map then keeps what it held.
    void loadNetworkLocatorMapFromBuffer(const char* document);

    /// Adds one entry; false, changing nothing, when the map has the package already. The UMID is hexadecimal in
    /// either case, its digits read in pairs, "-" and "." skipped. Other characters throw `InvalidFormat`, and digits
    /// for other than 32 bytes `InvalidCast`.
    bool addEntry(const Core::WChar* packageUID, const Core::WChar* mediaFile);

    /// The entries in the order of their UMIDs.
    std::size_t entriesCount() const;
    /// The UMID of an entry as 68 lower-case characters, its bytes in groups of 13, 3, 8, 6 and 2 joined by "-". Valid
    /// until the map changes. Throws `IndexOutOfBounds` for an index not below `entriesCount`, as `mediaFile` does.
    const Core::WChar* packageUID(std::size_t index) const;
    const Core::WChar* mediaFile(std::size_t index) const;

private:
    friend DataIO::QVBufferHolder serializeToXML(const NetworkLocatorMapParser& map);

    struct Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel

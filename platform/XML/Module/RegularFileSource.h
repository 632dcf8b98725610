#pragma once

#include <xercesc/sax/InputSource.hpp>

#include <memory>
#include <string>

namespace ConfinedXML {

/// A document in a regular file, read through the one descriptor that `open` took without waiting. Opened by name
/// for each parse, a pipe or device named as a document, or put in the file's place after a check, would hold the
/// parser until it had a writer or be read without end. Each stream reads the file from its start, so that one
/// source serves a validating parse and the parse that builds the tree.
class RegularFileSource final : public xercesc::InputSource {
public:
    /// Null, with `errno` set, if the file cannot be opened for reading or is not a regular file (EINVAL). The system
    /// id names the document in the parser's reports.
    static std::unique_ptr<RegularFileSource> open(const std::string& path, const XMLCh* systemId);
    ~RegularFileSource() override;
    RegularFileSource(const RegularFileSource&) = delete;
    RegularFileSource& operator=(const RegularFileSource&) = delete;

    /// Throws `XMLPlatformUtilsException` from a read that the system fails.
    xercesc::BinInputStream* makeStream() const override;

private:
    explicit RegularFileSource(int descriptor) : m_descriptor(descriptor) {}

    const int m_descriptor;
};

} // namespace ConfinedXML

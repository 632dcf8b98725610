/*
 * Opens a path once and keeps the descriptor only if it belongs to a regular file. The source
 * closes that descriptor when it is destroyed, whereas a stream leaves it open. Streams borrow
 * both the descriptor and the system id, so the source must outlive them.
 */
#include "platform/XML/Module/RegularFileSource.h"

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ConfinedXML {
namespace {

/// Reads by its own position, so that streams of one descriptor do not disturb one another.
class DescriptorStream final : public xercesc::BinInputStream {
public:
    DescriptorStream(int descriptor, const XMLCh* systemId) : m_descriptor(descriptor), m_systemId(systemId) {}

    XMLFilePos curPos() const override { return m_position; }

    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override
    {
        // With 30 bytes left, a request for 100 returns 30 and moves the position on by 30. The
        // next call returns 0, which tells the parser that the input has ended.
        const ssize_t count = TEMP_FAILURE_RETRY(::pread(m_descriptor, toFill, maxToRead, m_position));
        if (count < 0)
            ThrowXML1(xercesc::XMLPlatformUtilsException, xercesc::XMLExcepts::File_CouldNotReadFromFile, m_systemId);
        m_position += count;
        return static_cast<XMLSize_t>(count);
    }

    const XMLCh* getContentType() const override { return nullptr; }

private:
    const int m_descriptor;
    const XMLCh* const m_systemId;
    off_t m_position = 0;
};

} // namespace

std::unique_ptr<RegularFileSource> RegularFileSource::open(const std::string& path, const XMLCh* systemId)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before `fstat` could
    // turn it down.
    const int descriptor = TEMP_FAILURE_RETRY(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    const bool known = ::fstat(descriptor, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        // `close` may overwrite `errno`, so the reason is saved first; a directory, for one, ends
        // as EINVAL.
        const int error = known ? EINVAL : errno;
        ::close(descriptor);
        errno = error;
        return nullptr;
    }
    std::unique_ptr<RegularFileSource> source(new RegularFileSource(descriptor));
    source->setSystemId(systemId);
    return source;
}

RegularFileSource::~RegularFileSource()
{
    ::close(m_descriptor);
}

xercesc::BinInputStream* RegularFileSource::makeStream() const
{
    return new (getMemoryManager()) DescriptorStream(m_descriptor, getSystemId());
}

} // namespace ConfinedXML

#pragma once

#include "Jobs/MediaSessionInternal.h"
#include "Op1a/Op1aReadingObjectsContainer.h"

#include <cstddef>
#include <string>

namespace Vantrel::Op1a {

/// The session of an OP1a input that can be read at any offset.
class Op1aMediaSession final : public MediaSessionInternal {
public:
    /// The job's input file is opened when it is first needed.
    explicit Op1aMediaSession(const JobDefinition& job);
    /// Reads through the source as it is.
    Op1aMediaSession(const JobDefinition& job, MXF::SDK::DataIO::RandomAccessDataSource_ptr source, std::wstring path);

    Op1aReadingObjectsContainer& getContainer() const override { return m_container; }
    void takeInputAsFinal() override;

private:
    mutable Op1aReadingObjectsContainer m_container;
};

/// The session of an OP1a input that can only be read from its start. The constructor buffers the first bytes, which
/// serve to describe the file but not to run a chain.
class NonRandomAccessOp1aMediaSession final : public MediaSessionInternal {
public:
    NonRandomAccessOp1aMediaSession(const JobDefinition& job, const MXF::SDK::DataIO::DataSource_ptr& source,
                                    std::wstring path, std::size_t bufferSize, std::size_t bufferCount);

    Op1aReadingObjectsContainer& getContainer() const override { return m_container; }

private:
    mutable Op1aReadingObjectsContainer m_container;
};

/// The session that suits a job whose input is an OP1a file. An input on an FTP server is opened at once.
MediaSessionInternal_ptr createOp1aMediaSession(const JobDefinition& job);

} // namespace Vantrel::Op1a

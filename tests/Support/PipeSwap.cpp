/*
 * Runs a thread that keeps exchanging a file with a pipe until the destructor stops it.
 */
#include "tests/Support/PipeSwap.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {
namespace {

bool exchange(const std::string& a, const std::string& b)
{
    // The exchange is atomic and needs both paths to exist, so neither name is ever missing in
    // between.
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

} // namespace

PipeSwap::PipeSwap(const std::string& file) : m_file(file), m_pipe(file + ".pipe")
{
    EXPECT_EQ(::mkfifo(m_pipe.c_str(), 0600), 0) << m_pipe;
    m_swapper = std::jthread([this](const std::stop_token& stop) {
        bool swapped = false;
        while (!stop.stop_requested()) {
            if (!exchange(m_file, m_pipe)) {
                ADD_FAILURE() << "Cannot exchange " << m_file << " and its pipe.";
                return;
            }
            swapped = !swapped;
            // After an odd number of exchanges the pipe bears the file's name. O_NONBLOCK makes
            // the open fail when nobody reads, where it would otherwise block and miss the stop
            // request.
            const int writer = ::open((swapped ? m_file : m_pipe).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        if (swapped)
            exchange(m_file, m_pipe);
    });
}

PipeSwap::~PipeSwap()
{
    m_swapper.request_stop();
    // Joined before the unlink, as until then the pipe's name may belong to the real file.
    m_swapper.join();
    ::unlink(m_pipe.c_str());
}

} // namespace TestSupport

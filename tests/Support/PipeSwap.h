#pragma once

#include <string>
#include <thread>

namespace TestSupport {

/// Exchanges a file with a pipe beside it, over and over on a thread of its own, as someone who may write the folder
/// could between a reader's check of the file and its opening. A reader that opened the pipe would wait for a writer:
/// the swapper opens it for writing whenever it has a reader and closes it at once, so that such a reader meets an
/// empty file instead of waiting for ever. The file is where it was once the swapper has gone.
class PipeSwap final {
public:
    /// A reader that tries a few thousand times meets both the file and the pipe, but a busy machine may give the
    /// swapper no turn among them: it then tries on until it has met both, up to this many times.
    static constexpr int enoughAttempts = 1'000'000;

    explicit PipeSwap(const std::string& file);
    ~PipeSwap();
    PipeSwap(const PipeSwap&) = delete;
    PipeSwap& operator=(const PipeSwap&) = delete;

private:
    const std::string m_file;
    const std::string m_pipe;
    std::jthread m_swapper;
};

} // namespace TestSupport

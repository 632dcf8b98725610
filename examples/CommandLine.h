#pragma once

#include <Vantrel/JobDefinition.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Example {

/// Cancelled is a job stopped and finished with what it had; QuitAtOnce one abandoned, its output left unfinished.
enum ExitStatus { Completed = 0, Failed = 1, BadUsage = 2, Aborted = 3, QuitAtOnce = 4 };

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// "--help" or "-h": the usage is shown on standard output, and nothing is run.
struct HelpRequested {};

/// The options that the examples share. Whatever cannot be understood throws `UsageError`.
class CommandLine {
public:
    /// Every option takes a value, except "--verbose" and "--help".
    CommandLine(int argc, char** argv, const std::vector<std::string>& knownOptions);

    bool has(const std::string& option) const { return m_options.contains(option); }
    std::string value(const std::string& option, const std::string& fallback = "") const;

    /// The format that "--from" or "--to" names.
    Vantrel::AssetKind kind(const std::string& option) const;

    /// "--wait": how long, in milliseconds, a job may stand still before it counts as hanging.
    Vantrel::Core::Int64 hangInterval() const;

    /// "--cut START:LENGTH", in seconds, or "--cut START:end" to the end of the input; empty without it.
    Vantrel::InputMediaCut_ptr cut() const;

    /// Removes the last path and returns it.
    std::string takeOutput();

    /// Makes the remaining paths the job's input.
    void setUpInput(Vantrel::JobDefinition& job) const;

    const std::vector<std::string>& paths() const { return m_paths; }

    /// For a job that follows another: its option and its input differ.
    void setValue(const std::string& option, const std::string& value) { m_options[option] = value; }
    void replacePaths(std::vector<std::string> paths) { m_paths = std::move(paths); }

private:
    std::map<std::string, std::string> m_options;
    std::vector<std::string> m_paths;
};

/// Seconds as "2" or "1001/500"; anything else, such as "0.5" or "2s", throws `UsageError`.
Vantrel::Core::Rational parseSeconds(const std::string& text);

// The library's texts are wide; the command line and the terminal are taken to be UTF-8.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

/// The library wants absolute paths or URLs.
std::wstring location(const std::string& pathOrURL);

} // namespace Example

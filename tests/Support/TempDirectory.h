#pragma once

#include <string>
#include <vector>

namespace TestSupport {

/// A fresh folder that is removed, with all it holds, when the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

/// The files and folders below the folder, by their paths relative to it, in order.
std::vector<std::string> entriesBelow(const std::string& folder);

} // namespace TestSupport

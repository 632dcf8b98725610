#pragma once

#include <string>

namespace TestSupport {

/// The path of a generated input file, which tests must not change. `command` writes the file to "$OUT",
/// whose name ends in `name`; it runs once, however many test processes ask for the same fixture.
std::string cachedFixture(const std::string& name, const std::string& command);

} // namespace TestSupport

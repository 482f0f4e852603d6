#pragma once
// Starting other programs directly (never through a shell) and waiting for them.
#include <optional>
#include <string>
#include <vector>

namespace yarlo::posix {

// Runs `arguments[0]` (looked up on PATH) with the arguments, the current environment and the standard
// streams of this process; with `input`, its standard input reads those bytes and then the end of input.
// Waits for the program to end and returns its wait status, or nothing when it could not be started.
// Writing the input never raises SIGPIPE, also when the program ends without reading it.
std::optional<int> runProgram(const std::vector<std::string>& arguments, const std::string* input = nullptr);

}  // namespace yarlo::posix

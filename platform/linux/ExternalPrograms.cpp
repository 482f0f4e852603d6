// Starting other programs: replacing this process, or running the desktop's URL opener.
#include "framework/core/util/SystemUtils.h"
#include "platform/linux/ChildProcess.h"

#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace yarlo::util {

std::error_code launchExternalProgram(const std::filesystem::path& program) {
    // Made absolute first: a relative path would otherwise be looked up from the new working folder.
    std::error_code ec;
    std::filesystem::path target = std::filesystem::absolute(program, ec);
    if (ec)
        target = program;
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        return {errno, std::generic_category()};
    std::string path = target.string();
    char* const arguments[] = {path.data(), nullptr};
    execve(path.c_str(), arguments, environ);
    return {errno, std::generic_category()};
}

void openUrlInBrowser(const std::string& url) {
    yarlo::posix::runProgram({"xdg-open", url});
}

}  // namespace yarlo::util

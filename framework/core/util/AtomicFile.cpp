/*
 * Replaces a file's content so that a failed write leaves the old content in place. The data goes
 * to a randomly named temporary file beside the target. writeAndCheck confirms the stream reported
 * no failure and that the file's size equals the content's. Only then does a rename put the file
 * in place. Every failure path removes the temporary file and reports through setError, which
 * never throws itself.
 */
#include "framework/core/util/AtomicFile.h"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <system_error>

namespace yarlo::util {
namespace {

namespace fs = std::filesystem;

// ".<name>.<random>.tmp": hidden, and without the ending of the file it stands in for, so that no
// folder listing takes a left-over temporary file for a real one.
fs::path temporarySibling(const fs::path& target) {
    std::random_device device;
    // Two random draws are joined into one tag and printed as 16 hex digits, so concurrent writers
    // to one target get different temporary names.
    const auto tag = (static_cast<unsigned long long>(device()) << 32) | device();
    return target.parent_path() / fmt::format(".{}.{:016x}.tmp", target.filename().string(), tag);
}

void setError(std::string* error, std::string_view text) noexcept {
    if (!error)
        return;
    try {
        error->assign(text);
    } catch (...) {
    }
}

bool writeAndCheck(const fs::path& file, std::string_view content, std::string* error) {
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out) {
            setError(error, fmt::format("cannot create {}", file.string()));
            return false;
        }
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        out.close();
        // Checked after close, so a failure while flushing or closing also counts.
        if (out.fail()) {
            setError(error, fmt::format("cannot write {}", file.string()));
            return false;
        }
    }
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size != content.size()) {
        setError(error, fmt::format("{} holds {} of {} bytes", file.string(), ec ? 0 : size, content.size()));
        return false;
    }
    return true;
}

}  // namespace

bool replaceFileContent(const fs::path& target, std::string_view content, std::string* error) noexcept {
    try {
        if (target.filename().empty()) {
            setError(error, fmt::format("{} names no file", target.string()));
            return false;
        }
        const fs::path temporary = temporarySibling(target);
        std::error_code ec;
        if (!writeAndCheck(temporary, content, error)) {
            fs::remove(temporary, ec);
            return false;
        }
        // Within one folder the rename swaps the target in one step, so on POSIX a reader sees
        // either the old content or the new.
        fs::rename(temporary, target, ec);
        if (ec) {
            setError(error, fmt::format("cannot replace {}: {}", target.string(), ec.message()));
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        setError(error, e.what());
    } catch (...) {
        setError(error, "unknown error");
    }
    return false;
}

}  // namespace yarlo::util

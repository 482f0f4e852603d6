#pragma once
// Utilities that touch the operating system: the desktop clipboard, a reachability check over HTTP,
// bare file names, and starting other programs (always without a shell).
#include <filesystem>
#include <string>
#include <system_error>

namespace yarlo::util {

// The clipboard's text (up to its first zero byte); empty when there is none or it cannot be read in time.
std::string GetClipboard();
// Makes `text` the clipboard's content; leaves the clipboard as it was when that cannot be done.
void SetClipboard(const std::string& text);

// Whether a GET of `url` answers with status 200 within `timeoutMs` milliseconds (redirects followed).
bool InternetCheck(const std::string& url, int timeoutMs);

// The file name without any of its endings: backup.tar.gz gives backup.
std::string GetRootFileStem(const std::filesystem::path& path);

// Replaces the running process with the program, started in its own folder; returns only on failure,
// with the reason.
std::error_code launchExternalProgram(const std::filesystem::path& program);
// Hands the URL to the desktop's opener and waits for it to end.
void openUrlInBrowser(const std::string& url);

}  // namespace yarlo::util

#pragma once
// Reader of X-Plane's line-oriented text files: a format line ("A" or "I"), a version line,
// then data lines of blank-separated words and numbers.
#include <fstream>
#include <functional>
#include <istream>
#include <sstream>
#include <string>

namespace yarlo::util {

class XParser {
public:
    // Throws std::runtime_error "Couldn't open file: <path>".
    explicit XParser(const std::string& path);

    // Checks the format line and returns what follows the version number on the version line.
    // Throws std::runtime_error "Unknown file format: <line>" for a format line other than "A" or "I".
    std::string parseHeader();

    // Appends one raw line (LF, CR or CR LF ended) to `text`.
    std::istream& getLine(std::string& text);

    // Installs each remaining line (split at LF) as the current line and calls `callback`.
    void eachLine(const std::function<void()>& callback);

    // Readers of the current line.
    bool isEOL();
    void skip(char expected);
    void skipWhiteSpace();
    int parseInt();        // -1 when no number can be read
    double parseDouble();  // quiet NaN when no number can be read
    std::string restOfLine();
    std::string parseWord();
    std::string nextDelimitedWord(char delimiter);

private:
    std::ifstream file;
    std::istringstream lineStream;
};

}  // namespace yarlo::util

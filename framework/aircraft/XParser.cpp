/*
 * Reads X-Plane text files in two layers: the file stream yields whole lines, and a classic-locale
 * string stream holds the current line for the word and number readers. parseHeader comes first
 * and uses getLine for the format and version lines. eachLine then installs each later line and
 * calls back, and the callback pulls fields with parseInt, parseDouble, parseWord and the others.
 * Failed reads show as -1, NaN or empty strings; only skip and the header check throw.
 */
#include "framework/aircraft/XParser.h"

#include <cctype>
#include <limits>
#include <locale>
#include <stdexcept>

namespace yarlo::util {

namespace {

// The format line is quoted in the error; a damaged or binary file must not put megabytes of
// unprintable bytes into the message and the log.
constexpr std::size_t kQuotedLineLimit = 80;

// Copies up to 80 bytes, printable ones and tabs as they are and others as \x with two lower-case
// hex digits (byte 10 becomes \x0a); a longer line gets a trailing "...".
std::string quoteForMessage(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size() && i < kQuotedLineLimit; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (std::isprint(c) || c == '\t') {
            out += static_cast<char>(c);
        } else {
            static const char* digits = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    if (line.size() > kQuotedLineLimit)
        out += "...";
    return out;
}

}  // namespace

XParser::XParser(const std::string& path) : file(path, std::ios::in) {
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    lineStream.imbue(std::locale::classic());
    if (file.fail())
        throw std::runtime_error("Couldn't open file: " + path);
}

std::istream& XParser::getLine(std::string& text) {
    // Clears flags left by an earlier call, so the returned stream reports only this call's
    // result.
    file.clear();
    std::streambuf* buffer = file.rdbuf();
    while (true) {
        const auto c = buffer->sbumpc();
        if (c == std::streambuf::traits_type::eof()) {
            // A last line without a terminator still comes back good; eof is set only when `text`
            // is empty, i.e. nothing was read and nothing was passed in.
            if (text.empty())
                file.setstate(std::ios::eofbit);
            return file;
        }
        if (c == '\n')
            return file;
        if (c == '\r') {
            // A CR directly followed by LF counts as one line end.
            if (buffer->sgetc() == '\n')
                buffer->sbumpc();
            return file;
        }
        text += static_cast<char>(c);
    }
}

std::string XParser::parseHeader() {
    std::string line;
    getLine(line);
    if (line != "A" && line != "I")
        throw std::runtime_error("Unknown file format: " + quoteForMessage(line));

    line.clear();
    getLine(line);
    std::istringstream versionLine(line);
    versionLine.imbue(std::locale::classic());
    int version = 0;
    // A version line that does not start with a number gives an empty string.
    if (!(versionLine >> version))
        return {};
    std::string rest;
    std::getline(versionLine, rest);
    return rest;
}

void XParser::eachLine(const std::function<void()>& callback) {
    std::string line;
    // Unlike getLine this splits at LF only, so a CR of a CR LF file stays at the end of the line.
    while (std::getline(file, line)) {
        lineStream.str(line);
        // Resets the fail and eof flags of the previous line, without which the seek and every
        // later read would fail.
        lineStream.clear();
        lineStream.seekg(0);
        callback();
    }
}

// peek gives EOF (negative) at the end of the line and also after a failed read; a NUL character
// counts as the end too.
bool XParser::isEOL() { return lineStream.peek() <= 0; }

void XParser::skip(char expected) {
    char c = 0;
    if (!(lineStream >> c) || c != expected)
        throw std::runtime_error("Unexpected char in data");
}

void XParser::skipWhiteSpace() {
    lineStream >> std::ws;
    // Setting fail when only blanks remain makes the following read report no value.
    if (lineStream.eof())
        lineStream.setstate(std::ios::failbit);
}

int XParser::parseInt() {
    skipWhiteSpace();
    int value = 0;
    if (lineStream >> value)
        return value;
    return -1;
}

double XParser::parseDouble() {
    skipWhiteSpace();
    double value = 0.0;
    if (lineStream >> value)
        return value;
    return std::numeric_limits<double>::quiet_NaN();
}

std::string XParser::restOfLine() {
    skipWhiteSpace();
    std::string rest;
    std::getline(lineStream, rest);
    return rest;
}

std::string XParser::parseWord() {
    skipWhiteSpace();
    std::string word;
    lineStream >> word;
    return word;
}

std::string XParser::nextDelimitedWord(char delimiter) {
    std::string word;
    char c = 0;
    // Extraction skips blanks, so they never enter the word; the delimiter is consumed, and at the
    // end of the line the word ends without one.
    while (lineStream >> c) {
        if (c == delimiter)
            break;
        word += c;
    }
    return word;
}

}  // namespace yarlo::util

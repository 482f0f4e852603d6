#pragma once
// Byte-string helpers used by the file parsers, the preset store and the camera.
#include <string>
#include <vector>

namespace yarlo::util {

std::string lowercase(const std::string& text);
std::string uppercase(const std::string& text);
bool iequals(const std::string& a, const std::string& b);
std::string trim(const std::string& text, const std::string& set);
std::string reduce(const std::string& text, const std::string& fill, const std::string& set);
bool startsWith(std::string text, std::string prefix);
bool endsWith(std::string text, std::string suffix);
void eraseAllSubString(std::string& text, const std::string& pattern);
void eraseAllSubStringList(std::string& text, const std::vector<std::string>& patterns);
bool is_number(const std::string& text);
bool is_float(const std::string& text);
void removeTrailingCharacters(std::string& text, char c);
void removeLeadingCharacters(std::string& text, char c);
bool wildcardMatch(const char* text, const char* pattern);
float getMatchScore(const std::string& pattern, const std::string& text);
// "name[3]" gives name "name" and index 3; "name" gives index -1; a "[" without a later "]" gives false.
bool extractNameAndIndex(const std::string& text, std::string& name, int& index);
std::vector<std::string> split(const std::string& text, char delimiter);
std::string random(int length);

}  // namespace yarlo::util

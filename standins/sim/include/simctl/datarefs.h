#pragma once
// Datarefs of the stand-in simulator.
#include <XPLMDataAccess.h>

#include <string>
#include <vector>

namespace simctl {

struct DatarefSpec {
    std::string name;
    int types;          // the type set the simulator reports (xplmType_* bits)
    bool writable;
    int arrayLength = 0;   // float or int arrays: fixed length; byte data: initial capacity
    double initial = 0.0;  // start value of the scalar kinds and of every array element
};

// Adds or replaces a dataref (values start at `initial`).
void defineDataref(const DatarefSpec& spec);
bool hasDataref(const std::string& name);
// Takes a dataref away until the next reset(), as in a simulator version that lacks it.
void removeDataref(const std::string& name);

// Reads and writes by name, ignoring writability (this is the simulator itself moving a value).
void setInt(const std::string& name, int value);
void setFloat(const std::string& name, float value);
void setDouble(const std::string& name, double value);
void setFloatArray(const std::string& name, const std::vector<float>& values);
void setIntArray(const std::string& name, const std::vector<int>& values);
void setBytes(const std::string& name, const std::vector<char>& bytes);
int getInt(const std::string& name);
float getFloat(const std::string& name);
double getDouble(const std::string& name);
std::vector<float> getFloatArray(const std::string& name);
std::vector<int> getIntArray(const std::string& name);
std::vector<char> getBytes(const std::string& name);
// How many times the plug-in wrote this dataref through the API.
int writeCount(const std::string& name);

// Built-in datarefs of one area of the simulator. Each area keeps a static table and registers it;
// reset() defines every registered table anew.
struct BuiltinTable {
    explicit BuiltinTable(std::vector<DatarefSpec> specs);
};

}  // namespace simctl

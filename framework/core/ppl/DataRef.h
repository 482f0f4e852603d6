#pragma once
// A typed handle on one simulator dataref, found by name at construction.
#include "framework/core/ppl/DataRefExceptions.h"

#include <XPLMDataAccess.h>

#include <cstddef>
#include <string>
#include <vector>

namespace PPL {

// Per-kind storage and simulator calls. The sequence kinds keep the read buffer.
template <typename T>
struct dataref_trait {};

template <>
struct dataref_trait<int> {
    using element = int;
};
template <>
struct dataref_trait<float> {
    using element = float;
};
template <>
struct dataref_trait<double> {
    using element = double;
};
template <>
struct dataref_trait<std::vector<float>> {
    using element = float;
    mutable std::vector<float> cache;
};
template <>
struct dataref_trait<std::vector<int>> {
    using element = int;
    mutable std::vector<int> cache;
};
template <>
struct dataref_trait<std::string> {
    using element = char;
    mutable std::vector<char> cache;
};

template <typename T>
class DataRef : private dataref_trait<T> {
public:
    using element_type = typename dataref_trait<T>::element;
    static constexpr bool isSequence =
        std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<int>> || std::is_same_v<T, std::string>;
    using index_result = std::conditional_t<isSequence, element_type, T>;

    DataRef(const std::string& name, RWType access = ReadOnly, bool share = false, bool publish = false);
    virtual ~DataRef();

    DataRef(const DataRef&) = delete;

    operator T() const;
    index_result operator[](std::size_t index) const;
    DataRef& operator=(const T& value);
    // Copies the other handle's current value into this dataref; handle, name and access stay.
    DataRef& operator=(const DataRef& other);
    // The sequence kinds write one cached element, and reserve(n) the first n, whatever the access type.
    void setVal(std::size_t index, element_type value);

    void save();
    void undo();
    bool hasChanged() const;
    void forceChanged();
    void reserve();
    void reserve(std::size_t count);

    std::string name() const { return name_; }
    void notify() { doNotify(); }
    static void NotifactionFunc(void* refcon);

protected:
    virtual void doNotify() {}

    void lookUp(const std::string& name);
    void checkDataType();
    void checkWriteabilityIsValid();
    void shareDataRef(const std::string& name, bool publish);
    void share(int result, bool publish);
    void unshareData();
    void publishInDRE();
    void logErrorWithDataRef(const std::string& message, const std::string& name);

private:
    T read() const;
    void write(const T& value);

    XPLMDataRef handle_ = nullptr;
    RWType access_;
    T saved_{};
    bool shared_ = false;
    std::string name_;
};

extern template class DataRef<int>;
extern template class DataRef<float>;
extern template class DataRef<double>;
extern template class DataRef<std::vector<float>>;
extern template class DataRef<std::vector<int>>;
extern template class DataRef<std::string>;

}  // namespace PPL

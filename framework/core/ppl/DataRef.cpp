/*
 * Implements a typed wrapper over the X-Plane dataref API for int, float, double, float and int
 * arrays, and byte strings. The constructor can first create the dataref as shared data, then
 * finds its handle and checks that X-Plane reports the expected type and allows any declared
 * writes; a LookupException is logged, the sharing undone and the exception rethrown. Kind<T> maps
 * each type to its XPLM type flags, error text and, for sequences, the vector get and set calls.
 * read and write choose the right call for T at compile time, and sequence reads refill the cache
 * member that operator[] and setVal index into. save, undo, hasChanged and forceChanged work
 * against the saved_ copy.
 */
#include "framework/core/ppl/DataRef.h"

#include "framework/core/ppl/Log.h"

#include <XPLMPlugin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace PPL {
namespace {

// Left undefined, so a T without a specialisation fails to compile.
template <typename T>
struct Kind;

template <>
struct Kind<int> {
    static constexpr int types = xplmType_Int;
    static constexpr int shareType = xplmType_Int;
    static constexpr const char* text = "declared to be int, but isn't.";
};
template <>
struct Kind<float> {
    static constexpr int types = xplmType_Float;
    static constexpr int shareType = xplmType_Float;
    static constexpr const char* text = "declared to be float, but isn't.";
};
template <>
struct Kind<double> {
    // checkDataType compares for equality, so a double dataref must report both the float and the
    // double flag.
    static constexpr int types = xplmType_Float | xplmType_Double;
    static constexpr int shareType = xplmType_Double;
    static constexpr const char* text = "declared to be double, but isn't.";
};
template <>
struct Kind<std::vector<float>> {
    static constexpr int types = xplmType_FloatArray;
    static constexpr int shareType = xplmType_FloatArray;
    static constexpr const char* text = "declared to be a float array, but isn't.";
    static int get(XPLMDataRef h, float* out, int offset, int count) { return XPLMGetDatavf(h, out, offset, count); }
    static void set(XPLMDataRef h, float* in, int offset, int count) { XPLMSetDatavf(h, in, offset, count); }
};
template <>
struct Kind<std::vector<int>> {
    static constexpr int types = xplmType_IntArray;
    static constexpr int shareType = xplmType_IntArray;
    static constexpr const char* text = "declared to be a int array, but isn't.";
    static int get(XPLMDataRef h, int* out, int offset, int count) { return XPLMGetDatavi(h, out, offset, count); }
    static void set(XPLMDataRef h, int* in, int offset, int count) { XPLMSetDatavi(h, in, offset, count); }
};
template <>
struct Kind<std::string> {
    static constexpr int types = xplmType_Data;
    static constexpr int shareType = xplmType_Data;
    static constexpr const char* text = "declared to be a byte array, but isn't.";
    static int get(XPLMDataRef h, char* out, int offset, int count) { return XPLMGetDatab(h, out, offset, count); }
    static void set(XPLMDataRef h, char* in, int offset, int count) { XPLMSetDatab(h, in, offset, count); }
};

// Used as absolute tolerances in hasChanged.
constexpr float kFloatEpsilon = std::numeric_limits<float>::epsilon();
constexpr double kDoubleEpsilon = std::numeric_limits<double>::epsilon();

}  // namespace

template <typename T>
DataRef<T>::DataRef(const std::string& name, RWType access, bool share, bool publish) : access_(access), name_(name) {
    try {
        // Shares only when no dataref of this name exists yet; otherwise it binds to the existing
        // one.
        if (share && !XPLMFindDataRef(name.c_str()))
            shareDataRef(name, publish);
        lookUp(name);
        checkDataType();
        checkWriteabilityIsValid();
    } catch (const LookupException& e) {
        logErrorWithDataRef(e.what(), name);
        // shared_ is set only once sharing has succeeded, so only a successful share is undone
        // here.
        if (shared_)
            unshareData();
        // The object never finished constructing, so its destructor will not run; that is why the
        // sharing is undone above.
        throw;
    }
}

template <typename T>
DataRef<T>::~DataRef() {
    if (shared_)
        unshareData();
}

template <typename T>
void DataRef<T>::lookUp(const std::string& name) {
    handle_ = XPLMFindDataRef(name.c_str());
    if (!handle_)
        throw NotFoundException(name + " not found in X-Plane's available Datarefs.");
}

template <typename T>
void DataRef<T>::checkDataType() {
    if (XPLMGetDataRefTypes(handle_) != Kind<T>::types)
        throw IncompatibleTypeException(name_ + Kind<T>::text);
}

template <typename T>
void DataRef<T>::checkWriteabilityIsValid() {
    if ((access_ == WriteOnly || access_ == ReadWrite) && !XPLMCanWriteDataRef(handle_))
        throw NotWriteableException("Declared to be writeable, but X-Plane says it is read-only.");
}

template <typename T>
void DataRef<T>::shareDataRef(const std::string& name, bool publish) {
    // this is passed as the callback's refcon, so the object must stay at the same address for as
    // long as the data is shared.
    share(XPLMShareData(name.c_str(), Kind<T>::shareType, &DataRef::NotifactionFunc, this), publish);
}

template <typename T>
void DataRef<T>::share(int result, bool publish) {
    // XPLMShareData returns 0 when data of this name already exists with another type.
    if (!result)
        throw IncompatibleTypeException("Could not share data " + name_ + " type mismatch with already existing data.");
    shared_ = true;
    if (publish)
        publishInDRE();
}

template <typename T>
void DataRef<T>::unshareData() {
    XPLMUnshareData(name_.c_str(), Kind<T>::shareType, &DataRef::NotifactionFunc, this);
    shared_ = false;
}

template <typename T>
void DataRef<T>::publishInDRE() {
    const XPLMPluginID editor = XPLMFindPluginBySignature("xplanesdk.examples.DataRefEditor");
    // The name is sent only if a plugin with that signature is loaded.
    if (editor != XPLM_NO_PLUGIN_ID)
        XPLMSendMessageToPlugin(editor, 16777216, const_cast<char*>(name_.c_str()));
}

template <typename T>
void DataRef<T>::logErrorWithDataRef(const std::string& message, const std::string& name) {
    Log() << Log::Error << "When setting up dataref " + name + " the following error occured: " + message << Log::endl;
}

template <typename T>
void DataRef<T>::NotifactionFunc(void* refcon) {
    // A null refcon is ignored.
    if (refcon)
        static_cast<DataRef*>(refcon)->notify();
}

template <typename T>
T DataRef<T>::read() const {
    if constexpr (std::is_same_v<T, int>) {
        return XPLMGetDatai(handle_);
    } else if constexpr (std::is_same_v<T, float>) {
        return XPLMGetDataf(handle_);
    } else if constexpr (std::is_same_v<T, double>) {
        return XPLMGetDatad(handle_);
    } else {
        auto& cache = this->cache;
        // With a null buffer the vector getters return the full length; a negative result is
        // treated as empty.
        const int length = Kind<T>::get(handle_, nullptr, 0, 0);
        // The cache is resized and zeroed on every read, so it always matches the current length.
        cache.assign(static_cast<std::size_t>(std::max(length, 0)), 0);
        if (length > 0)
            Kind<T>::get(handle_, cache.data(), 0, length);
        if constexpr (std::is_same_v<T, std::string>) {
            // The string ends at the first NUL, or takes the whole buffer if there is none.
            auto end = std::find(cache.begin(), cache.end(), '\0');
            return std::string(cache.begin(), end);
        } else {
            return cache;
        }
    }
}

template <typename T>
void DataRef<T>::write(const T& value) {
    // Writes through a ReadOnly wrapper are dropped without an error.
    if (access_ == ReadOnly)
        return;
    if constexpr (std::is_same_v<T, int>) {
        XPLMSetDatai(handle_, value);
    } else if constexpr (std::is_same_v<T, float>) {
        XPLMSetDataf(handle_, value);
    } else if constexpr (std::is_same_v<T, double>) {
        XPLMSetDatad(handle_, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::vector<char> bytes(value.begin(), value.end());
        // A terminator is appended, so "ab" is sent as 3 bytes from offset 0.
        bytes.push_back('\0');
        Kind<T>::set(handle_, bytes.data(), 0, static_cast<int>(bytes.size()));
    } else {
        // The setters take a non-const pointer, so a copy is passed.
        T copy(value);
        Kind<T>::set(handle_, copy.data(), 0, static_cast<int>(copy.size()));
    }
}

template <typename T>
DataRef<T>::operator T() const {
    return read();
}

template <typename T>
typename DataRef<T>::index_result DataRef<T>::operator[](std::size_t index) const {
    if constexpr (isSequence) {
        // Refreshes the cache so that the index is checked against the current length.
        read();
        if (index >= this->cache.size())
            throw std::out_of_range("dataref " + name_ + ": index " + std::to_string(index) + " past its length");
        return this->cache[index];
    } else {
        (void)index;
        return read();
    }
}

template <typename T>
DataRef<T>& DataRef<T>::operator=(const T& value) {
    write(value);
    return *this;
}

template <typename T>
DataRef<T>& DataRef<T>::operator=(const DataRef& other) {
    // Copies the value, not the handle; self-assignment is skipped.
    if (this != &other)
        write(other.read());
    return *this;
}

template <typename T>
void DataRef<T>::setVal(std::size_t index, element_type value) {
    if constexpr (isSequence) {
        // Checked against the cache as last filled by read or reserve, without reading again; only
        // the one element is sent, at offset index.
        if (index >= this->cache.size())
            throw std::out_of_range("");
        this->cache[index] = value;
        Kind<T>::set(handle_, &this->cache[index], static_cast<int>(index), 1);
    } else {
        (void)index;
        write(value);
    }
}

template <typename T>
void DataRef<T>::save() {
    saved_ = read();
}

template <typename T>
void DataRef<T>::undo() {
    // Goes through write, so a ReadOnly wrapper leaves the dataref unchanged.
    write(saved_);
}

template <typename T>
bool DataRef<T>::hasChanged() const {
    const T current = read();
    if constexpr (std::is_same_v<T, int>) {
        return current != saved_;
    } else if constexpr (std::is_same_v<T, float>) {
        // The tolerance is absolute: near 1000 any representable change exceeds it, while changes
        // below about 1.2e-7 near zero do not count.
        return std::fabs(current - saved_) > kFloatEpsilon;
    } else if constexpr (std::is_same_v<T, double>) {
        return std::fabs(current - saved_) > kDoubleEpsilon;
    } else if constexpr (std::is_same_v<T, std::vector<float>>) {
        // A change in length always counts as a change.
        if (current.size() != saved_.size())
            return true;
        for (std::size_t i = 0; i < current.size(); ++i)
            if (std::fabs(current[i] - saved_[i]) > kFloatEpsilon)
                return true;
        return false;
    } else {
        // Int arrays and strings must match exactly.
        return current != saved_;
    }
}

template <typename T>
void DataRef<T>::forceChanged() {
    if constexpr (std::is_same_v<T, int>) {
        // Sets saved_ to a sentinel so the next hasChanged reports true unless the value really is
        // the maximum.
        saved_ = std::numeric_limits<int>::max();
    } else if constexpr (std::is_same_v<T, float>) {
        saved_ = std::numeric_limits<float>::max();
    } else if constexpr (std::is_same_v<T, double>) {
        saved_ = std::numeric_limits<double>::max();
    } else {
        const T current = read();
        // When the lengths differ, hasChanged already reports a change, so there is nothing to
        // fill.
        if (current.size() != saved_.size())
            return;
        if constexpr (std::is_same_v<T, std::vector<float>>)
            std::fill(saved_.begin(), saved_.end(), std::numeric_limits<float>::max());
        else if constexpr (std::is_same_v<T, std::vector<int>>)
            std::fill(saved_.begin(), saved_.end(), std::numeric_limits<int>::max());
        else
            std::fill(saved_.begin(), saved_.end(), '\x7f');
    }
}

template <typename T>
void DataRef<T>::reserve() {
    if constexpr (isSequence) {
        // Sizes cache and saved_ to the dataref's current length without reading values; existing
        // entries are kept and new ones are zero.
        const int length = std::max(Kind<T>::get(handle_, nullptr, 0, 0), 0);
        this->cache.resize(static_cast<std::size_t>(length), 0);
        saved_.resize(static_cast<std::size_t>(length), 0);
    }
}

template <typename T>
void DataRef<T>::reserve(std::size_t count) {
    if constexpr (isSequence) {
        // The cache only grows, then its first count entries are written. Example: a cache of 3
        // with count 5 appends two zeros and writes 5 values.
        if (this->cache.size() < count)
            this->cache.resize(count, 0);
        if (count == 0)
            return;
        Kind<T>::set(handle_, this->cache.data(), 0, static_cast<int>(count));
    } else {
        (void)count;
    }
}

// The definitions live in this file, so only these six types can be used.
template class DataRef<int>;
template class DataRef<float>;
template class DataRef<double>;
template class DataRef<std::vector<float>>;
template class DataRef<std::vector<int>>;
template class DataRef<std::string>;

}  // namespace PPL

// Datarefs: the simulator's own (from the areas' built-in tables) and data shared between plug-ins.
#include "calling_plugin.h"
#include "core.h"

#include <XPLMDataAccess.h>
#include <simctl/datarefs.h>

#include <algorithm>
#include <map>
#include <memory>

namespace simctl {
namespace {

// The function may be null; it is kept as a registration, but notify skips it.
struct Notifier {
    XPLMDataChanged_f function;
    void* refcon;
    XPLMPluginID sharer;
    // The sharer is left out, so one plug-in can unshare a registration made under another
    // plug-in's ID.
    bool sameCallback(const Notifier& other) const { return function == other.function && refcon == other.refcon; }
};

// Dataref objects are never freed: a handle the plug-in keeps in a static stays valid across reset().
struct Dataref {
    std::string name;
    bool defined = false;
    // A bitmask of XPLMDataTypeID values; one dataref may answer more than one type.
    int types = 0;
    // Writable by plug-ins; test-side setters ignore it.
    bool writable = false;
    // Set only for data made by XPLMShareData; such data is writable and its arrays and bytes grow
    // on write.
    bool shared = false;
    int fixedLength = 0;
    // Holds every scalar type as a double; the getters convert on read.
    double scalar = 0.0;
    std::vector<double> elements;
    std::vector<char> bytes;
    // Counts plug-in writes through the API, not writes made by test-side setters.
    int writes = 0;
    std::vector<Notifier> notifiers;
};

struct DatarefState {
    std::map<std::string, std::unique_ptr<Dataref>> byName;
    // Kept so that resetDatarefs() can define the built-in datarefs again with their initial
    // values.
    std::vector<std::vector<DatarefSpec>> builtinTables;
};

DatarefState& state() {
    static DatarefState s;
    return s;
}

// Creates the object on first use and never frees it, so handles stay pointers even while the
// dataref is undefined.
Dataref& slot(const std::string& name) {
    auto& entry = state().byName[name];
    if (!entry) {
        entry = std::make_unique<Dataref>();
        entry->name = name;
    }
    return *entry;
}

void define(const DatarefSpec& spec) {
    Dataref& ref = slot(spec.name);
    ref.defined = true;
    ref.types = spec.types;
    ref.writable = spec.writable;
    ref.shared = false;
    ref.fixedLength = spec.arrayLength;
    // When the Int bit is set, the initial value is truncated, so 2.7 is stored as 2.
    ref.scalar = spec.types & (xplmType_Int) ? static_cast<int>(spec.initial) : spec.initial;
    // Array values start as arrayLength copies of the initial value; other types get an empty
    // vector.
    ref.elements.assign((spec.types & (xplmType_FloatArray | xplmType_IntArray)) ? spec.arrayLength : 0, spec.initial);
    ref.bytes.assign((spec.types & xplmType_Data) ? spec.arrayLength : 0, 0);
    ref.writes = 0;
    ref.notifiers.clear();
}

// Shared and removed datarefs become undefined; only the built-in tables are defined again, which
// restores their initial values and clears their write counts.
void resetDatarefs() {
    for (auto& [name, ref] : state().byName) {
        ref->defined = false;
        ref->notifiers.clear();
        ref->shared = false;
    }
    for (const auto& table : state().builtinTables)
        for (const auto& spec : table)
            define(spec);
}

detail::AreaHooks hooks(resetDatarefs);

// A null handle or an undefined dataref gives nullptr, which every API entry treats as a bad
// handle.
Dataref* live(XPLMDataRef handle) {
    auto* ref = static_cast<Dataref*>(handle);
    return ref && ref->defined ? ref : nullptr;
}

// Throws std::out_of_range, so a test-side accessor given an unknown name fails loudly instead of
// returning zero.
Dataref& named(const std::string& name) {
    auto it = state().byName.find(name);
    if (it == state().byName.end() || !it->second->defined)
        throw std::out_of_range("xplm_sim: no dataref " + name);
    return *it->second;
}

// A write is announced to the other sharers, never to the plug-in that wrote.
void notify(Dataref& ref) {
    // The writer is whoever is calling now, so a plug-in is never told about its own write.
    const XPLMPluginID writer = currentPlugin();
    // Copied because a callback may unshare and so change the list.
    auto notifiers = ref.notifiers;   // a callback may unshare
    for (const auto& n : notifiers) {
        if (!n.function || n.sharer == writer)
            continue;
        // Each callback runs as the plug-in that registered it.
        detail::CallingPlugin calling(n.sharer);
        n.function(n.refcon);
    }
}

// A null or undefined handle is never writable.
bool writableByPlugin(Dataref* ref) { return ref && (ref->writable || ref->shared); }

void setScalar(Dataref& ref, double value) {
    // Truncates only for an int-only dataref, toward zero: 2.9 becomes 2 and -2.9 becomes -2; a
    // dataref that is also float or double keeps the fraction.
    ref.scalar = (ref.types & xplmType_Int) && !(ref.types & (xplmType_Float | xplmType_Double))
                     ? static_cast<double>(static_cast<int>(value))
                     : value;
}

// A null buffer asks for the length. Otherwise, with a length of 5, offset 3 and max 4, count is
// min(4, 2) = 2 and elements 3 and 4 are copied.
template <typename T>
int readElements(XPLMDataRef handle, int arrayType, T* out, int offset, int max) {
    Dataref* ref = live(handle);
    if (!ref || !(ref->types & arrayType))
        return 0;
    const int length = static_cast<int>(ref->elements.size());
    if (!out)
        return length;
    if (offset < 0 || offset >= length || max <= 0)
        return 0;
    const int count = std::min(max, length - offset);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<T>(ref->elements[offset + i]);
    return count;
}

// A built-in array keeps its length, so with a length of 4, offset 2 and count 5 only elements 2
// and 3 change; shared data grows instead, and a gap is filled with zeros.
template <typename T>
void writeElements(XPLMDataRef handle, int arrayType, const T* in, int offset, int count) {
    Dataref* ref = live(handle);
    if (!writableByPlugin(ref) || !(ref->types & arrayType) || !in || offset < 0 || count <= 0)
        return;
    const int length = static_cast<int>(ref->elements.size());
    if (ref->shared && offset + count > length)
        ref->elements.resize(offset + count, 0.0);
    const int end = std::min(offset + count, static_cast<int>(ref->elements.size()));
    for (int i = offset; i < end; ++i)
        ref->elements[i] = static_cast<double>(in[i - offset]);
    // Counted and announced even when the offset is past the end and no element changed.
    ++ref->writes;
    notify(*ref);
}

}  // namespace

// Defines the datarefs at static initialisation and keeps the specs for every later reset.
BuiltinTable::BuiltinTable(std::vector<DatarefSpec> specs) {
    for (const auto& spec : specs)
        define(spec);
    state().builtinTables.push_back(std::move(specs));
}

void defineDataref(const DatarefSpec& spec) { define(spec); }
bool hasDataref(const std::string& name) {
    auto it = state().byName.find(name);
    return it != state().byName.end() && it->second->defined;
}
// Leaves the object in place, so existing handles stay pointers but become bad handles.
void removeDataref(const std::string& name) {
    auto it = state().byName.find(name);
    if (it != state().byName.end()) {
        it->second->defined = false;
        it->second->notifiers.clear();
    }
}

// Test-side setters skip the writability check and neither count a write nor notify.
void setInt(const std::string& name, int value) { setScalar(named(name), value); }
void setFloat(const std::string& name, float value) { setScalar(named(name), value); }
void setDouble(const std::string& name, double value) { setScalar(named(name), value); }
// Replaces the whole array, so the length becomes the length of the given vector.
void setFloatArray(const std::string& name, const std::vector<float>& values) {
    named(name).elements.assign(values.begin(), values.end());
}
void setIntArray(const std::string& name, const std::vector<int>& values) {
    named(name).elements.assign(values.begin(), values.end());
}
void setBytes(const std::string& name, const std::vector<char>& bytes) { named(name).bytes = bytes; }
// Truncates the stored double toward zero.
int getInt(const std::string& name) { return static_cast<int>(named(name).scalar); }
float getFloat(const std::string& name) { return static_cast<float>(named(name).scalar); }
double getDouble(const std::string& name) { return named(name).scalar; }
std::vector<float> getFloatArray(const std::string& name) {
    const auto& e = named(name).elements;
    return {e.begin(), e.end()};
}
std::vector<int> getIntArray(const std::string& name) {
    const auto& e = named(name).elements;
    std::vector<int> out;
    for (double v : e)
        out.push_back(static_cast<int>(v));
    return out;
}
std::vector<char> getBytes(const std::string& name) { return named(name).bytes; }
int writeCount(const std::string& name) { return named(name).writes; }

}  // namespace simctl

using simctl::detail::enter;
using simctl::live;

XPLM_API XPLMDataRef XPLMFindDataRef(const char* inDataRefName) {
    enter("XPLMFindDataRef", "{}", inDataRefName ? inDataRefName : "");
    if (!inDataRefName)
        return nullptr;
    auto& byName = simctl::state().byName;
    auto it = byName.find(inDataRefName);
    return it != byName.end() && it->second->defined ? it->second.get() : nullptr;
}

// Built-in datarefs follow their writable flag; shared data is always writable.
XPLM_API int XPLMCanWriteDataRef(XPLMDataRef inDataRef) {
    enter("XPLMCanWriteDataRef");
    return simctl::writableByPlugin(live(inDataRef)) ? 1 : 0;
}

XPLM_API int XPLMIsDataRefGood(XPLMDataRef inDataRef) {
    enter("XPLMIsDataRefGood");
    return live(inDataRef) ? 1 : 0;
}

// An unknown or undefined handle gives xplmType_Unknown.
XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef inDataRef) {
    enter("XPLMGetDataRefTypes");
    auto* ref = live(inDataRef);
    return ref ? ref->types : xplmType_Unknown;
}

namespace {
constexpr int kScalarTypes = xplmType_Int | xplmType_Float | xplmType_Double;

// A type the dataref does not have reads as 0; for example, XPLMGetDatai on a float-only dataref
// gives 0.
double readScalar(XPLMDataRef handle, int type) {
    auto* ref = live(handle);
    return ref && (ref->types & type) ? ref->scalar : 0.0;
}

void writeScalar(XPLMDataRef handle, int type, double value) {
    auto* ref = live(handle);
    // The requested type must be both a scalar type and one the dataref answers to, or the write
    // is dropped without notice.
    if (!simctl::writableByPlugin(ref) || !(ref->types & type & kScalarTypes))
        return;
    simctl::setScalar(*ref, value);
    ++ref->writes;
    simctl::notify(*ref);
}
}  // namespace

XPLM_API int XPLMGetDatai(XPLMDataRef inDataRef) {
    enter("XPLMGetDatai");
    return static_cast<int>(readScalar(inDataRef, xplmType_Int));
}
XPLM_API void XPLMSetDatai(XPLMDataRef inDataRef, int inValue) {
    enter("XPLMSetDatai", "{}", inValue);
    writeScalar(inDataRef, xplmType_Int, inValue);
}
XPLM_API float XPLMGetDataf(XPLMDataRef inDataRef) {
    enter("XPLMGetDataf");
    return static_cast<float>(readScalar(inDataRef, xplmType_Float));
}
XPLM_API void XPLMSetDataf(XPLMDataRef inDataRef, float inValue) {
    enter("XPLMSetDataf", "{}", inValue);
    writeScalar(inDataRef, xplmType_Float, inValue);
}
XPLM_API double XPLMGetDatad(XPLMDataRef inDataRef) {
    enter("XPLMGetDatad");
    return readScalar(inDataRef, xplmType_Double);
}
XPLM_API void XPLMSetDatad(XPLMDataRef inDataRef, double inValue) {
    enter("XPLMSetDatad", "{}", inValue);
    writeScalar(inDataRef, xplmType_Double, inValue);
}

XPLM_API int XPLMGetDatavi(XPLMDataRef inDataRef, int* outValues, int inOffset, int inMax) {
    enter("XPLMGetDatavi");
    return simctl::readElements(inDataRef, xplmType_IntArray, outValues, inOffset, inMax);
}
XPLM_API void XPLMSetDatavi(XPLMDataRef inDataRef, int* inValues, int inOffset, int inCount) {
    enter("XPLMSetDatavi", "{}, {}", inOffset, inCount);
    simctl::writeElements(inDataRef, xplmType_IntArray, inValues, inOffset, inCount);
}
XPLM_API int XPLMGetDatavf(XPLMDataRef inDataRef, float* outValues, int inOffset, int inMax) {
    enter("XPLMGetDatavf");
    return simctl::readElements(inDataRef, xplmType_FloatArray, outValues, inOffset, inMax);
}
XPLM_API void XPLMSetDatavf(XPLMDataRef inDataRef, float* inValues, int inOffset, int inCount) {
    enter("XPLMSetDatavf", "{}, {}", inOffset, inCount);
    simctl::writeElements(inDataRef, xplmType_FloatArray, inValues, inOffset, inCount);
}

// Works like readElements on the byte vector: a null buffer returns the length, and a read past
// the end copies nothing.
XPLM_API int XPLMGetDatab(XPLMDataRef inDataRef, void* outValue, int inOffset, int inMaxBytes) {
    enter("XPLMGetDatab");
    auto* ref = live(inDataRef);
    if (!ref || !(ref->types & xplmType_Data))
        return 0;
    const int length = static_cast<int>(ref->bytes.size());
    if (!outValue)
        return length;
    if (inOffset < 0 || inOffset >= length || inMaxBytes <= 0)
        return 0;
    const int count = std::min(inMaxBytes, length - inOffset);
    std::copy_n(ref->bytes.begin() + inOffset, count, static_cast<char*>(outValue));
    return count;
}

XPLM_API void XPLMSetDatab(XPLMDataRef inDataRef, void* inValue, int inOffset, int inLength) {
    enter("XPLMSetDatab", "{}, {}", inOffset, inLength);
    auto* ref = live(inDataRef);
    if (!simctl::writableByPlugin(ref) || !(ref->types & xplmType_Data) || !inValue || inOffset < 0 || inLength <= 0)
        return;
    // Only shared data grows; the bytes of a built-in dataref are clipped at its current length.
    if (ref->shared && inOffset + inLength > static_cast<int>(ref->bytes.size()))
        ref->bytes.resize(inOffset + inLength, 0);
    const int end = std::min(inOffset + inLength, static_cast<int>(ref->bytes.size()));
    if (end > inOffset)
        std::copy_n(static_cast<const char*>(inValue), end - inOffset, ref->bytes.begin() + inOffset);
    ++ref->writes;
    simctl::notify(*ref);
}

// Fails when the name belongs to a built-in dataref or to shared data of another type; otherwise
// it adds a notifier, so several plug-ins may share one name.
XPLM_API int XPLMShareData(const char* inDataName, XPLMDataTypeID inDataType, XPLMDataChanged_f inNotificationFunc,
                           void* inNotificationRefcon) {
    enter("XPLMShareData", "{}, {}", inDataName ? inDataName : "", inDataType);
    if (!inDataName)
        return 0;
    simctl::Dataref& ref = simctl::slot(inDataName);
    if (ref.defined && (!ref.shared || ref.types != inDataType))
        return 0;
    if (!ref.defined) {
        // New shared data is writable, with no initial array or byte length and a value of zero.
        simctl::define({inDataName, inDataType, true, 0, 0.0});
        ref.shared = true;
    }
    // A second share with the same callback adds a second notifier, which is then called twice on
    // each write.
    ref.notifiers.push_back({inNotificationFunc, inNotificationRefcon, simctl::currentPlugin()});
    return 1;
}

// Matches callback and refcon only, and removes one registration per call.
XPLM_API int XPLMUnshareData(const char* inDataName, XPLMDataTypeID inDataType, XPLMDataChanged_f inNotificationFunc,
                             void* inNotificationRefcon) {
    enter("XPLMUnshareData", "{}, {}", inDataName ? inDataName : "", inDataType);
    if (!inDataName)
        return 0;
    auto& byName = simctl::state().byName;
    auto it = byName.find(inDataName);
    if (it == byName.end() || !it->second->defined || !it->second->shared || it->second->types != inDataType)
        return 0;
    auto& notifiers = it->second->notifiers;
    const simctl::Notifier wanted{inNotificationFunc, inNotificationRefcon, simctl::currentPlugin()};
    auto found = std::find_if(notifiers.begin(), notifiers.end(),
                              [&](const simctl::Notifier& n) { return n.sameCallback(wanted); });
    if (found == notifiers.end())
        return 0;
    notifiers.erase(found);
    // With its last sharer gone, the data becomes undefined, and a later XPLMShareData can create
    // it again with another type.
    if (notifiers.empty())
        it->second->defined = false;
    return 1;
}

// The record layout of the airport classes, in cereal's portable binary form. Records are read with
// cereal's portable binary input archive, through readers that grow each string and list as its bytes
// arrive and check the kind of every shared reference, so that a damaged record fails cleanly instead of
// allocating wildly or mixing up objects. They are written with an output archive of our own that
// appends the same bytes straight to a string: the stream and pointer registry of cereal's output
// archive made writing the cache several times slower than parsing the file.
#include "framework/airport/AirportRecord.h"

#include "framework/airport/Airport.h"
#include "framework/airport/CompactStartupLocations.h"
#include "framework/airport/CompactTaxiNetwork.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"

#include <cereal/archives/portable_binary.hpp>

#include <algorithm>
#include <bit>
#include <istream>
#include <streambuf>

namespace yarlo {
namespace {

using InputArchive = cereal::PortableBinaryInputArchive;

// Writes what cereal's portable binary output archive writes with its default options: a flag byte for
// the host's byte order, then every number in the host's byte order.
class RecordOutputArchive : public cereal::OutputArchive<RecordOutputArchive, cereal::AllowEmptyClassElision> {
public:
    explicit RecordOutputArchive(std::string& out) : OutputArchive(this), out_(out) {
        out_.clear();
        out_.push_back(std::endian::native == std::endian::little ? 1 : 0);
    }
    void saveBinary(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }
    void saveSize(std::size_t count) { saveNumber(static_cast<cereal::size_type>(count)); }
    template <typename T>
    void saveNumber(T value) {
        saveBinary(&value, sizeof(value));
    }
    // Every object of an airport is held by exactly one pointer, so each reference met is a new object,
    // numbered in writing order from 1.
    std::uint32_t newObjectId() { return ++objects_; }

private:
    std::string& out_;
    std::uint32_t objects_ = 0;
};

template <class T>
std::enable_if_t<std::is_arithmetic_v<T>> CEREAL_SAVE_FUNCTION_NAME(RecordOutputArchive& ar, const T& value) {
    ar.saveNumber(value);
}

constexpr std::size_t kStringChunk = 64 * 1024;

void loadText(InputArchive& ar, std::string& text) {
    cereal::size_type count = 0;
    ar(cereal::make_size_tag(count));
    text.clear();
    while (count > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<cereal::size_type>(count, kStringChunk));
        const std::size_t at = text.size();
        text.resize(at + chunk);
        ar(cereal::binary_data(text.data() + at, chunk));
        count -= chunk;
    }
}

// A string field.
struct Text {
    std::string& value;
    template <class A>
    void save(A& ar) const {
        ar.saveSize(value.size());
        ar.saveBinary(value.data(), value.size());
    }
    template <class A>
    void load(A& ar) { loadText(ar, value); }
};

// A bool as one byte; any non-zero byte reads as true.
struct Flag {
    bool& value;
    template <class A>
    void save(A& ar) const { ar.saveNumber(static_cast<std::uint8_t>(value ? 1 : 0)); }
    template <class A>
    void load(A& ar) {
        std::uint8_t byte = 0;
        ar(byte);
        value = byte != 0;
    }
};

// An enumeration as the name of its value; an unknown name reads as invalid.
template <typename Enum>
struct Name {
    Enum& value;
    template <class A>
    void save(A& ar) const {
        const std::string_view name = enumName(value);
        ar.saveSize(name.size());
        ar.saveBinary(name.data(), name.size());
    }
    template <class A>
    void load(A& ar) {
        std::string text;
        loadText(ar, text);
        value = enumFromNameOrInvalid<Enum>(text);
    }
};

// The reader registers each object it makes under its number with the kind of object in bits 28 to 30,
// so that a later reference finds it only when it names an object of the kind it expects. No record
// holds 2^28 objects: a larger number is damage.
template <typename T>
constexpr std::uint32_t kKind = 0;
template <>
constexpr std::uint32_t kKind<Runway> = 1;
template <>
constexpr std::uint32_t kKind<Coordinate> = 2;
template <>
constexpr std::uint32_t kKind<StartupLocationModel> = 3;
template <>
constexpr std::uint32_t kKind<TaxiRoutingNetwork> = 4;
template <>
constexpr std::uint32_t kKind<TaxiRoutingNode> = 5;
template <>
constexpr std::uint32_t kKind<TaxiRoutingEdge> = 6;
constexpr std::uint32_t kObjectNumberLimit = 1u << 28;

template <typename T>
std::uint32_t registryKey(std::uint32_t id) {
    static_assert(kKind<T> != 0);
    const std::uint32_t number = id & ~cereal::detail::msb_32bit;
    if (number >= kObjectNumberLimit)
        throw cereal::Exception("Reference " + std::to_string(id) + " is out of range");
    return kKind<T> << 28 | number;
}

// A shared object as a reference: 0 for none, the number with bit 31 and the body at first meeting,
// the bare number afterwards. Only an optional object may be none: the writer never writes an empty
// pointer into a list, and a list element that reads as none is damage.
template <typename T>
struct Ref {
    std::shared_ptr<T>& value;
    bool optional = false;
    template <class A>
    void save(A& ar) const {
        if (!value) {
            ar.saveNumber(std::uint32_t{0});
            return;
        }
        ar.saveNumber(cereal::detail::msb_32bit | ar.newObjectId());
        ar(*value);
    }
    template <class A>
    void load(A& ar) {
        std::uint32_t id = 0;
        ar(id);
        if (id == 0) {
            if (!optional)
                throw cereal::Exception("Empty reference where an object is required");
            value.reset();
        } else if (id & cereal::detail::msb_32bit) {
            auto object = std::make_shared<T>();
            ar.registerSharedPointer(registryKey<T>(id), object);
            ar(*object);
            value = std::move(object);
        } else {
            // Throws when no object of this kind was registered under the number.
            value = std::static_pointer_cast<T>(ar.getSharedPointer(registryKey<T>(id)));
        }
    }
};

template <typename T>
void saveElement(RecordOutputArchive& ar, T& element) { ar(element); }
void saveElement(RecordOutputArchive& ar, std::string& element) { ar(Text{element}); }
template <typename T>
void saveElement(RecordOutputArchive& ar, std::shared_ptr<T>& element) { ar(Ref<T>{element}); }

template <typename T>
void loadElement(InputArchive& ar, T& element) { ar(element); }
void loadElement(InputArchive& ar, std::string& element) { loadText(ar, element); }
template <typename T>
void loadElement(InputArchive& ar, std::shared_ptr<T>& element) { ar(Ref<T>{element}); }

// A list: its count, then the elements; read one element at a time.
template <typename T>
struct List {
    std::vector<T>& value;
    template <class A>
    void save(A& ar) const {
        ar.saveSize(value.size());
        for (T& element : value)
            saveElement(ar, element);
    }
    template <class A>
    void load(A& ar) {
        cereal::size_type count = 0;
        ar(cereal::make_size_tag(count));
        value.clear();
        for (cereal::size_type i = 0; i < count; ++i)
            loadElement(ar, value.emplace_back());
    }
};

template <typename Enum>
struct NameList {
    std::vector<Enum>& value;
    template <class A>
    void save(A& ar) const {
        ar.saveSize(value.size());
        for (Enum& element : value)
            ar(Name<Enum>{element});
    }
    template <class A>
    void load(A& ar) {
        cereal::size_type count = 0;
        ar(cereal::make_size_tag(count));
        value.clear();
        for (cereal::size_type i = 0; i < count; ++i)
            ar(Name<Enum>{value.emplace_back()});
    }
};

// The node table: its count, then each id and node reference in ascending id order. A repeated id
// keeps the first node.
struct NodeTable {
    std::map<TaxiNodeId, std::shared_ptr<TaxiRoutingNode>>& value;
    template <class A>
    void save(A& ar) const {
        ar.saveSize(value.size());
        for (auto& [id, node] : value) {
            ar.saveNumber(id);
            ar(Ref<TaxiRoutingNode>{node});
        }
    }
    template <class A>
    void load(A& ar) {
        cereal::size_type count = 0;
        ar(cereal::make_size_tag(count));
        value.clear();
        for (cereal::size_type i = 0; i < count; ++i) {
            TaxiNodeId id = 0;
            std::shared_ptr<TaxiRoutingNode> node;
            ar(id, Ref<TaxiRoutingNode>{node});
            value.emplace(id, std::move(node));
        }
    }
};

struct IdSet {
    std::unordered_set<TaxiNodeId>& value;
    template <class A>
    void save(A& ar) const {
        ar.saveSize(value.size());
        for (const TaxiNodeId id : value)
            ar.saveNumber(id);
    }
    template <class A>
    void load(A& ar) {
        cereal::size_type count = 0;
        ar(cereal::make_size_tag(count));
        value.clear();
        for (cereal::size_type i = 0; i < count; ++i) {
            TaxiNodeId id = 0;
            ar(id);
            value.insert(id);
        }
    }
};

// The same bytes as Text and Name write, from the compact forms.
void saveText(RecordOutputArchive& ar, std::string_view text) {
    ar.saveSize(text.size());
    ar.saveBinary(text.data(), text.size());
}
template <typename Enum>
void saveName(RecordOutputArchive& ar, std::uint8_t value) {
    saveText(ar, enumName(static_cast<Enum>(value)));
}
void saveFlag(RecordOutputArchive& ar, bool value) { ar.saveNumber(static_cast<std::uint8_t>(value ? 1 : 0)); }
// A reference met for the first time, as Ref writes it before the object's body.
void saveNewReference(RecordOutputArchive& ar) { ar.saveNumber(cereal::detail::msb_32bit | ar.newObjectId()); }

// Reads from bytes held elsewhere, without copying them.
class ViewInBuffer : public std::streambuf {
public:
    explicit ViewInBuffer(std::string_view bytes) {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

}  // namespace

template <class Archive>
void Runway::serialize(Archive& ar) {
    ar(Name<RunwayType>{type}, Text{code[0]}, Text{code[1]}, bearings[0], bearings[1], Flag{valid},
       runwayEndCoord[0].first, runwayEndCoord[0].second, runwayEndCoord[1].first, runwayEndCoord[1].second);
}

template <class Archive>
void StartupLocationModel::serialize(Archive& ar) {
    ar(Text{name}, Name<StartupLocType>{type}, Flag{isLegacy}, Flag{dataValid}, Flag{metaValid}, longitude, latitude,
       heading, NameList<StartupLocAirpType>{airplaneTypes}, Text{airlineCode}, Name<AircraftWidthCode>{widthCode},
       Name<StartupLocOpType>{operationType});
}

template <class Archive>
void TaxiRoutingNode::serialize(Archive& ar) {
    ar(Flag{valid}, id, Text{name}, Name<TaxiRoutingNodeType>{type}, geoPosition.x, geoPosition.y);
}

template <class Archive>
void TaxiEdgeActiveZone::serialize(Archive& ar) {
    ar(Name<TaxiRoutingEdgeActiveZoneType>{type}, List<std::string>{runways});
}

template <class Archive>
void TaxiRoutingEdge::serialize(Archive& ar) {
    ar(Flag{valid}, startNodeId, endNodeId, Name<TaxiRoutingEdgeDirection>{direction},
       Name<TaxiRoutingEdgeLocation>{location}, Name<AircraftWidthCode>{widthCode}, Text{identifier},
       List<TaxiEdgeActiveZone>{activeZones});
}

// The record of a compact network is the one its objects would give.
template <>
void TaxiRoutingNetwork::saveCompact(RecordOutputArchive& ar) const {
    const CompactTaxiNetwork& arrays = *compact;
    ar.saveSize(arrays.nodes.size());
    for (const CompactTaxiNetwork::Node& node : arrays.nodes) {
        ar.saveNumber(node.id);
        saveNewReference(ar);
        saveFlag(ar, node.valid);
        ar.saveNumber(node.id);
        saveText(ar, arrays.textOf(node.name));
        saveName<TaxiRoutingNodeType>(ar, node.type);
        ar.saveNumber(node.longitude);
        ar.saveNumber(node.latitude);
    }
    ar.saveSize(arrays.edges.size());
    for (const CompactTaxiNetwork::Edge& edge : arrays.edges) {
        saveNewReference(ar);
        saveFlag(ar, edge.valid);
        ar.saveNumber(edge.start);
        ar.saveNumber(edge.end);
        saveName<TaxiRoutingEdgeDirection>(ar, edge.direction);
        saveName<TaxiRoutingEdgeLocation>(ar, edge.location);
        saveName<AircraftWidthCode>(ar, edge.widthCode);
        saveText(ar, arrays.textOf(edge.identifier));
        ar.saveSize(edge.zoneCount);
        for (std::uint32_t z = 0; z < edge.zoneCount; ++z) {
            const CompactTaxiNetwork::Zone& zone = arrays.zones[edge.zonesBegin + z];
            saveName<TaxiRoutingEdgeActiveZoneType>(ar, zone.type);
            ar.saveSize(zone.runwayCount);
            for (std::uint32_t r = 0; r < zone.runwayCount; ++r)
                saveText(ar, arrays.textOf(arrays.runways[zone.runwaysBegin + r]));
        }
    }
    const std::unordered_set<TaxiNodeId> followMe = arrays.followMeSet();
    ar.saveSize(followMe.size());
    for (const TaxiNodeId id : followMe)
        ar.saveNumber(id);
}

template <class Archive>
void TaxiRoutingNetwork::serialize(Archive& ar) {
    if constexpr (std::is_same_v<Archive, RecordOutputArchive>) {
        std::lock_guard lock(compactMutex);
        if (compact) {
            saveCompact(ar);
            return;
        }
        ar(NodeTable{nodes}, List<std::shared_ptr<TaxiRoutingEdge>>{edges}, IdSet{validFollowMeStartNodes});
    } else {
        ar(NodeTable{nodes}, List<std::shared_ptr<TaxiRoutingEdge>>{edges}, IdSet{validFollowMeStartNodes});
    }
}

template <>
void Airport::saveStartupLocs(RecordOutputArchive& ar) const {
    std::lock_guard lock(compactMutex);
    if (!compactStartupLocs) {
        ar(List<std::shared_ptr<StartupLocationModel>>{startupLocs});
        return;
    }
    const CompactStartupLocations& arrays = *compactStartupLocs;
    ar.saveSize(arrays.locations.size());
    for (const CompactStartupLocations::Location& location : arrays.locations) {
        saveNewReference(ar);
        saveText(ar, arrays.textOf(location.name));
        saveName<StartupLocType>(ar, location.type);
        saveFlag(ar, location.legacy);
        saveFlag(ar, location.dataValid);
        saveFlag(ar, location.metaValid);
        ar.saveNumber(location.longitude);
        ar.saveNumber(location.latitude);
        ar.saveNumber(location.heading);
        ar.saveSize(location.airplaneTypeCount);
        for (std::uint32_t i = 0; i < location.airplaneTypeCount; ++i)
            saveName<StartupLocAirpType>(ar, arrays.airplaneTypes[location.airplaneTypesBegin + i]);
        saveText(ar, arrays.textOf(location.airlineCode));
        saveName<AircraftWidthCode>(ar, location.widthCode);
        saveName<StartupLocOpType>(ar, location.operationType);
    }
}

template <class Archive>
void Airport::serialize(Archive& ar) {
    if constexpr (std::is_same_v<Archive, RecordOutputArchive>) {
        ar(Text{name}, Text{icao}, Text{iata}, Flag{wuxSupport}, Text{wuxPath}, longitude, latitude, elevation,
           List<std::shared_ptr<Runway>>{runways}, viewpoint, lightBeacon, List<std::shared_ptr<Coordinate>>{windsocks});
        saveStartupLocs(ar);
        ar(Ref<TaxiRoutingNetwork>{taxiNetwork, true});
    } else {
        ar(Text{name}, Text{icao}, Text{iata}, Flag{wuxSupport}, Text{wuxPath}, longitude, latitude, elevation,
           List<std::shared_ptr<Runway>>{runways}, viewpoint, lightBeacon, List<std::shared_ptr<Coordinate>>{windsocks},
           List<std::shared_ptr<StartupLocationModel>>{startupLocs}, Ref<TaxiRoutingNetwork>{taxiNetwork, true});
    }
}

template void Airport::serialize<RecordOutputArchive>(RecordOutputArchive&);
template void Airport::serialize<InputArchive>(InputArchive&);

void writeAirportRecord(const Airport& airport, std::string& out) {
    RecordOutputArchive archive(out);
    archive(airport);
}

std::string writeAirportRecord(const Airport& airport) {
    std::string record;
    writeAirportRecord(airport, record);
    return record;
}

void readAirportRecord(std::string_view record, Airport& airport) {
    ViewInBuffer buffer(record);
    std::istream stream(&buffer);
    InputArchive archive(stream);
    archive(airport);
}

}  // namespace yarlo

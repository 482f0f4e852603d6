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
#include <cstring>
#include <istream>
#include <limits>
#include <streambuf>

namespace yarlo {
namespace {

using InputArchive = cereal::PortableBinaryInputArchive;

// Writes what cereal's portable binary output archive writes with its default options: a flag byte for
// the host's byte order, then every number in the host's byte order.
class RecordOutputArchive : public cereal::OutputArchive<RecordOutputArchive, cereal::AllowEmptyClassElision> {
public:
    // Appends the record to `out`; without `out` only counts its bytes.
    explicit RecordOutputArchive(std::string* out) : OutputArchive(this), out_(out) {
        saveNumber(static_cast<std::uint8_t>(std::endian::native == std::endian::little ? 1 : 0));
    }
    void saveBinary(const void* data, std::size_t size) {
        if (out_)
            out_->append(static_cast<const char*>(data), size);
        size_ += size;
    }
    std::size_t size() const { return size_; }
    void saveSize(std::size_t count) { saveNumber(static_cast<cereal::size_type>(count)); }
    template <typename T>
    void saveNumber(T value) {
        saveBinary(&value, sizeof(value));
    }
    // Every object of an airport is held by exactly one pointer, so each reference met is a new object,
    // numbered in writing order from 1.
    std::uint32_t newObjectId() { return ++objects_; }

private:
    std::string* out_;
    std::size_t size_ = 0;
    std::uint32_t objects_ = 0;
};

template <class T>
std::enable_if_t<std::is_arithmetic_v<T>> CEREAL_SAVE_FUNCTION_NAME(RecordOutputArchive& ar, const T& value) {
    ar.saveNumber(value);
}

// Reads the records that this program writes, with the taxi network and the start-up locations straight
// into their compact forms. What it does not expect (another byte order, a reference to an object met
// before or out of the writer's sequence, node ids out of order, too few bytes) ends it: the record is
// then read again with cereal's archive, which gives any record its meaning and any damage its message.
class CompactRecordArchive : public cereal::InputArchive<CompactRecordArchive, cereal::AllowEmptyClassElision> {
public:
    explicit CompactRecordArchive(std::string_view bytes) : InputArchive(this), rest_(bytes) {
        if (number<std::uint8_t>() != (std::endian::native == std::endian::little ? 1 : 0))
            throw cereal::Exception("another byte order");
    }
    void loadBinary(void* data, std::size_t size) {
        if (size > rest_.size())
            throw cereal::Exception("record cut short");
        std::memcpy(data, rest_.data(), size);
        rest_.remove_prefix(size);
    }
    template <typename T>
    T number() {
        T value;
        loadBinary(&value, sizeof(value));
        return value;
    }
    // A count of elements of at least `smallest` bytes each that the rest of the record can hold.
    std::size_t count(std::size_t smallest) {
        const auto value = number<cereal::size_type>();
        if (value > rest_.size() / smallest)
            throw cereal::Exception("count larger than the record");
        return static_cast<std::size_t>(value);
    }
    std::string_view text() {
        const std::size_t size = count(1);
        const std::string_view value = rest_.substr(0, size);
        rest_.remove_prefix(size);
        return value;
    }
    bool flag() { return number<std::uint8_t>() != 0; }
    template <typename Enum>
    std::uint8_t name() {
        return static_cast<std::uint8_t>(enumFromNameOrInvalid<Enum>(text()));
    }
    // The reference `id` must introduce the next object of the writer's numbering.
    void expectNewObject(std::uint32_t id) {
        if (id != (cereal::detail::msb_32bit | ++objects_))
            throw cereal::Exception("reference out of the writer's sequence");
    }

private:
    std::string_view rest_;
    std::uint32_t objects_ = 0;
};

template <class T>
std::enable_if_t<std::is_arithmetic_v<T>> CEREAL_LOAD_FUNCTION_NAME(CompactRecordArchive& ar, T& value) {
    ar.loadBinary(&value, sizeof(value));
}
template <class T>
void CEREAL_LOAD_FUNCTION_NAME(CompactRecordArchive& ar, cereal::SizeTag<T>& tag) {
    ar(tag.size);
}
template <class T>
void CEREAL_LOAD_FUNCTION_NAME(CompactRecordArchive& ar, cereal::BinaryData<T>& data) {
    ar.loadBinary(data.data, static_cast<std::size_t>(data.size));
}

constexpr std::size_t kStringChunk = 64 * 1024;

template <class A>
void loadText(A& ar, std::string& text) {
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
        if constexpr (std::is_same_v<A, CompactRecordArchive>) {
            if (id == 0 && optional) {
                value.reset();
                return;
            }
            ar.expectNewObject(id);
            auto object = std::make_shared<T>();
            ar(*object);
            value = std::move(object);
            return;
        }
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

template <class A, typename T>
void loadElement(A& ar, T& element) { ar(element); }
template <class A>
void loadElement(A& ar, std::string& element) { loadText(ar, element); }
template <class A, typename T>
void loadElement(A& ar, std::shared_ptr<T>& element) { ar(Ref<T>{element}); }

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

// The smallest number of bytes that an element of each list takes in a record.
constexpr std::size_t kNodeEntryBytes = 8 + 4 + 1 + 8 + 8 + 8 + 16;
constexpr std::size_t kEdgeBytes = 4 + 1 + 16 + 3 * 8 + 8 + 8;
constexpr std::size_t kZoneBytes = 8 + 8;
constexpr std::size_t kTextBytes = 8;
constexpr std::size_t kIdBytes = 8;
constexpr std::size_t kStartupLocationBytes = 4 + 8 + 8 + 3 + 24 + 8 + 8 + 8 + 8;

template <>
void TaxiRoutingNetwork::loadCompact(CompactRecordArchive& ar) {
    auto arrays = std::make_unique<CompactTaxiNetwork>();
    const std::size_t nodeCount = ar.count(kNodeEntryBytes);
    arrays->nodes.reserve(nodeCount);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        CompactTaxiNetwork::Node node;
        const auto key = ar.number<TaxiNodeId>();
        ar.expectNewObject(ar.number<std::uint32_t>());
        node.valid = ar.flag();
        node.id = ar.number<TaxiNodeId>();
        // The table in ascending order, each node under its own id: anything else is read as objects.
        if (node.id != key || (!arrays->nodes.empty() && arrays->nodes.back().id >= key))
            throw cereal::Exception("node table not in the writer's form");
        node.name = arrays->addText(ar.text());
        node.type = ar.name<TaxiRoutingNodeType>();
        node.longitude = ar.number<double>();
        node.latitude = ar.number<double>();
        arrays->nodes.push_back(node);
    }
    const std::size_t edgeCount = ar.count(kEdgeBytes);
    arrays->edges.reserve(edgeCount);
    for (std::size_t i = 0; i < edgeCount; ++i) {
        CompactTaxiNetwork::Edge edge;
        ar.expectNewObject(ar.number<std::uint32_t>());
        edge.valid = ar.flag();
        edge.start = ar.number<TaxiNodeId>();
        edge.end = ar.number<TaxiNodeId>();
        edge.direction = ar.name<TaxiRoutingEdgeDirection>();
        edge.location = ar.name<TaxiRoutingEdgeLocation>();
        edge.widthCode = ar.name<AircraftWidthCode>();
        edge.identifier = arrays->addText(ar.text());
        const std::size_t zoneCount = ar.count(kZoneBytes);
        edge.zonesBegin = static_cast<std::uint32_t>(arrays->zones.size());
        edge.zoneCount = static_cast<std::uint32_t>(zoneCount);
        for (std::size_t z = 0; z < zoneCount; ++z) {
            CompactTaxiNetwork::Zone zone;
            zone.type = ar.name<TaxiRoutingEdgeActiveZoneType>();
            const std::size_t runwayCount = ar.count(kTextBytes);
            zone.runwaysBegin = static_cast<std::uint32_t>(arrays->runways.size());
            zone.runwayCount = static_cast<std::uint32_t>(runwayCount);
            for (std::size_t r = 0; r < runwayCount; ++r)
                arrays->runways.push_back(arrays->addText(ar.text()));
            arrays->zones.push_back(zone);
        }
        arrays->edges.push_back(edge);
    }
    const std::size_t idCount = ar.count(kIdBytes);
    arrays->followMeFromEdges = false;
    arrays->followMeIds.reserve(idCount);
    for (std::size_t i = 0; i < idCount; ++i)
        arrays->followMeIds.push_back(ar.number<TaxiNodeId>());
    arrays->shrink();
    adoptCompact(std::move(arrays));
}

template <class Archive>
void TaxiRoutingNetwork::serialize(Archive& ar) {
    if constexpr (std::is_same_v<Archive, CompactRecordArchive>) {
        loadCompact(ar);
    } else if constexpr (std::is_same_v<Archive, RecordOutputArchive>) {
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

template <>
void Airport::loadStartupLocs(CompactRecordArchive& ar) {
    auto arrays = std::make_unique<CompactStartupLocations>();
    const std::size_t count = ar.count(kStartupLocationBytes);
    arrays->locations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        CompactStartupLocations::Location location;
        ar.expectNewObject(ar.number<std::uint32_t>());
        location.name = arrays->addText(ar.text());
        location.type = ar.name<StartupLocType>();
        location.legacy = ar.flag();
        location.dataValid = ar.flag();
        location.metaValid = ar.flag();
        location.longitude = ar.number<double>();
        location.latitude = ar.number<double>();
        location.heading = ar.number<double>();
        const std::size_t types = ar.count(kTextBytes);
        if (types > std::numeric_limits<std::uint16_t>::max())
            throw cereal::Exception("more airplane types than a compact location holds");
        location.airplaneTypesBegin = static_cast<std::uint32_t>(arrays->airplaneTypes.size());
        location.airplaneTypeCount = static_cast<std::uint16_t>(types);
        for (std::size_t t = 0; t < types; ++t)
            arrays->airplaneTypes.push_back(ar.name<StartupLocAirpType>());
        location.airlineCode = arrays->addText(ar.text());
        location.widthCode = ar.name<AircraftWidthCode>();
        location.operationType = ar.name<StartupLocOpType>();
        arrays->locations.push_back(location);
    }
    arrays->shrink();
    adoptCompactStartupLocs(std::move(arrays));
}

template <class Archive>
void Airport::serialize(Archive& ar) {
    if constexpr (std::is_same_v<Archive, CompactRecordArchive>) {
        ar(Text{name}, Text{icao}, Text{iata}, Flag{wuxSupport}, Text{wuxPath}, longitude, latitude, elevation,
           List<std::shared_ptr<Runway>>{runways}, viewpoint, lightBeacon, List<std::shared_ptr<Coordinate>>{windsocks});
        loadStartupLocs(ar);
        ar(Ref<TaxiRoutingNetwork>{taxiNetwork, true});
    } else if constexpr (std::is_same_v<Archive, RecordOutputArchive>) {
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
template void Airport::serialize<CompactRecordArchive>(CompactRecordArchive&);

void writeAirportRecord(const Airport& airport, std::string& out) {
    out.clear();
    RecordOutputArchive archive(&out);
    archive(airport);
}

std::size_t airportRecordSize(const Airport& airport) {
    RecordOutputArchive archive(nullptr);
    archive(airport);
    return archive.size();
}

std::string writeAirportRecord(const Airport& airport) {
    std::string record;
    writeAirportRecord(airport, record);
    return record;
}

void readAirportRecord(std::string_view record, Airport& airport, bool compact) {
    if (compact) {
        try {
            CompactRecordArchive archive(record);
            archive(airport);
            return;
        } catch (const std::exception&) {
            airport.clearRecordFields();
        }
    }
    ViewInBuffer buffer(record);
    std::istream stream(&buffer);
    InputArchive archive(stream);
    archive(airport);
}

}  // namespace yarlo

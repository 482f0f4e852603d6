#pragma once
// A plain geographic point: height in metres, longitude and latitude in degrees.
namespace yarlo {

class Coordinate {
public:
    double getElevation() const { return elevation; }
    double getLongitude() const { return longitude; }
    double getLatitude() const { return latitude; }
    void setElevation(double value) { elevation = value; }
    void setLongitude(double value) { longitude = value; }
    void setLatitude(double value) { latitude = value; }

    template <class Archive>
    void serialize(Archive& archive) {
        archive(elevation, longitude, latitude);
    }

private:
    double elevation = 0.0;
    double longitude = 0.0;
    double latitude = 0.0;
};

}  // namespace yarlo

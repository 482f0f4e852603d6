/*
 * Checks three behaviours of the airport model. The nearest start-up location is found by straight
 * distance in degrees, with ties going to the earliest added. Elements are stored as the airport's
 * own copies, and a replaced taxi network is freed. A heading range is closed at both ends and
 * wraps through 0.
 */
#include "framework/airport/Airport.h"
#include "framework/airport/StartupLocationModel.h"
#include "framework/airport/TaxiRoutingNetwork.h"

#include <gtest/gtest.h>

using namespace yarlo;

TEST(Airport, NearestStartupLocationInPlainDegrees) {
    auto airport = std::make_shared<Airport>();
    // With no start-up locations, the result is empty.
    EXPECT_FALSE(airport->getNearestStartupLocation({47.5, 8.5}));
    for (const char* row : {"1300 47.50 8.52 0 gate jets East", "1300 47.52 8.50 0 gate jets North",
                            "1300 47.50 8.48 0 gate jets West", "1300 47.60 8.60 0 gate jets Far"}) {
        StartupLocationModel location(airport);
        location.init(row);
        airport->addStartupLoc(location);
    }
    // East, North and West are equally far from the point: the first added wins.
    EXPECT_EQ(airport->getNearestStartupLocation({47.5, 8.5})->getName(), "East");
    // Far is about 0.028 from (47.58, 8.58), while East is 0.1 away.
    EXPECT_EQ(airport->getNearestStartupLocation({47.58, 8.58})->getName(), "Far");
    EXPECT_EQ(airport->getNearestStartupLocation({47.5, 8.5}), airport->getStartupLocations()[0]);
}

TEST(Airport, ElementsAreSharedCopies) {
    Airport airport;
    Runway runway("101 30 0 08 10.0 20.0 26 10.0 20.1");
    airport.addRunway(runway);
    Coordinate windsock;
    windsock.setLatitude(1.0);
    airport.addWindsock(windsock);
    // Changing the local coordinate after adding it leaves the stored windsock at 1.0.
    windsock.setLatitude(2.0);
    EXPECT_EQ(airport.getWindsocks()[0]->getLatitude(), 1.0);
    EXPECT_EQ(airport.getRunways()[0]->getCode()[0], "08");

    auto* first = new TaxiRoutingNetwork();
    airport.setTaxiNetwork(first);
    const std::weak_ptr<TaxiRoutingNetwork> firstHeld = airport.getTaxiNetwork();
    airport.setTaxiNetwork(new TaxiRoutingNetwork());
    EXPECT_TRUE(firstHeld.expired());   // the previous network is released
}

TEST(TaxiRoutingNetwork, HeadingRangeIsClosedAndWraps) {
    const TaxiRoutingNetwork::HeadingRange range{355.0f, 10.0f};
    // From these cases, the range covers 345 through 5 degrees with both ends included, and
    // headings outside 0 to 360 are folded in.
    for (const float inside : {345.0f, 355.0f, 0.0f, 5.0f, -5.0f, 365.0f})
        EXPECT_TRUE(range.headingInRange(inside)) << inside;
    for (const float outside : {344.0f, 6.0f, 180.0f})
        EXPECT_FALSE(range.headingInRange(outside)) << outside;
    EXPECT_TRUE((TaxiRoutingNetwork::HeadingRange{90.0f, 10.0f}).headingInRange(100.0f));
}

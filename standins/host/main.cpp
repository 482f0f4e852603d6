// simhost: the stand-in simulator as a program. Loads the Quorin plug-in from a simulator folder and
// plays a scenario frame by frame, then prints a report.
//
//   simhost <simulator folder> <scenario.json> <output folder>
#include "Host.h"

#include <fmt/format.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fmt::print(stderr, "usage: simhost <simulator folder> <scenario.json> <output folder>\n");
        return 2;
    }
    try {
        const simhost::Scenario scenario = simhost::Scenario::load(argv[2]);
        simhost::Host host({argv[1], argv[3]});
        const bool played = host.play(scenario);
        host.printReport();
        if (!played) {
            fmt::print("the scenario did not complete\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        fmt::print(stderr, "simhost: {}\n", e.what());
        return 1;
    }
}

// simhost: the stand-in simulator as a program. Loads the Quorin plug-in from a simulator folder and
// plays a scenario frame by frame, then prints a report.
//
//   simhost <simulator folder> <scenario.json> <output folder>
//
// The report goes to standard output; what the plug-in itself writes there goes to
// "plugin-output.txt" in the output folder, as the simulator keeps it out of the user's sight.
#include "Host.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 4) {
        fmt::print(stderr, "usage: simhost <simulator folder> <scenario.json> <output folder>\n");
        return 2;
    }
    try {
        const simhost::Scenario scenario = simhost::Scenario::load(argv[2]);
        std::filesystem::create_directories(argv[3]);
        std::fflush(stdout);
        std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
        const int pluginOutput = open((std::filesystem::path(argv[3]) / "plugin-output.txt").c_str(),
                                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (!report || pluginOutput < 0 || dup2(pluginOutput, STDOUT_FILENO) < 0)
            throw std::runtime_error("Cannot set the plug-in's output aside");
        close(pluginOutput);
        std::setvbuf(report, nullptr, _IOLBF, 0);
        simhost::HostOptions options{argv[1], argv[3]};
        options.report = report;
        simhost::Host host(options);
        const bool played = host.play(scenario);
        host.printReport();
        if (!played) {
            fmt::print(report, "the scenario did not complete\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        fmt::print(stderr, "simhost: {}\n", e.what());
        return 1;
    }
}

#include "Host.h"

#include "AirportCacheCount.h"
#include "LogSummary.h"
#include "PngFile.h"

#include <XPLMPlugin.h>
#include <simctl/gl.h>
#include <simctl/localframe.h>
#include <simctl/planes.h>
#include <simctl/screen.h>
#include <simctl/sim.h>
#include <tavloctl/engine.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace simhost {
namespace {

// The simulator moves its local frame's reference when the aircraft gets this far from it.
constexpr double kLocalFrameShiftMetres = 20000.0;
// Roughly the number of metres in one degree of latitude; fly uses it for its flat distance from
// the local reference.
constexpr double kMetresPerDegree = 111320.0;
// Frames run before the plug-in is loaded, to measure the stand-in's own cost of a frame.
constexpr int kBaselineFrames = 60;
// Frames given to the plug-in to answer one query of the UI application.
constexpr int kReplyFrames = 600;
// The messages of the UI application that the plug-in answers.
const std::set<std::string> kQueryTypes = {"checkIsUserPreset", "getCameraViewPoint", "getClipboardValue",
                                           "getOverlaysShared"};

double milliseconds(std::chrono::nanoseconds t) { return std::chrono::duration<double, std::milli>(t).count(); }

// Reads a numeric field of a step as a double, or throws with the whole step in the message; play
// reports the throw as the step's failure.
double required(const nlohmann::json& step, const char* key) {
    if (!step.contains(key) || !step[key].is_number())
        throw std::runtime_error(fmt::format("The step {} needs the number \"{}\"", step.dump(), key));
    return step[key].get<double>();
}

// Parses without exceptions: text that is not JSON, or an object without a string "messageType",
// gives an empty string.
std::string messageType(const std::string& json) {
    const nlohmann::json message = nlohmann::json::parse(json, nullptr, false);
    if (message.is_object() && message.contains("messageType") && message["messageType"].is_string())
        return message["messageType"].get<std::string>();
    return {};
}

}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {
    simctl::reset();
    simctl::setSystemRoot(options_.simulatorRoot);
    simctl::setScreenSize(options_.screenWidth, options_.screenHeight);
    if (!simctl::gl::enable())
        throw std::runtime_error("No OpenGL context can be made (EGL, surfaceless Mesa)");
    std::filesystem::create_directories(options_.outputFolder);
}

// A plug-in that is still loaded is disabled and stopped here, which also takes the list of files
// it wrote.
Host::~Host() {
    if (plugin_)
        stopPlugin();
}

std::filesystem::path Host::pluginRoot() const { return options_.simulatorRoot / "Resources" / "plugins" / "Quorin"; }
std::filesystem::path Host::logFile() const { return pluginRoot() / "logs" / "last-log.txt"; }

// The frame period comes from the scenario before any step runs. Steps run in order, and the first
// one that fails or throws ends the play.
bool Host::play(const Scenario& scenario) {
    framesPerSecond_ = scenario.framesPerSecond;
    simctl::setFramePeriod(1.0 / framesPerSecond_);
    for (const Step& step : scenario.steps) {
        if (!step.note.empty())
            fmt::print(options_.report, "-- {}\n", step.note);
        // Flushes standard output so that progress shows while a long step runs.
        std::fflush(stdout);
        try {
            if (!run(step))
                return false;
        } catch (const std::exception& e) {
            fmt::print(options_.report, "step \"{}\" failed: {}\n", step.action, e.what());
            return false;
        }
    }
    return true;
}

// Actions that check something return their own result. The rest count as passed unless they
// throw, and an unknown action throws.
bool Host::run(const Step& step) {
    const nlohmann::json& f = step.fields;
    if (step.action == "start")
        startPlugin();
    else if (step.action == "loadAircraft")
        loadAircraft(f);
    else if (step.action == "sceneryLoaded")
        plugin_->receiveMessage(XPLM_MSG_SCENERY_LOADED, nullptr);
    else if (step.action == "waitForAirports")
        return waitForAirports(f);
    else if (step.action == "frames")
        runFrames(static_cast<int>(required(f, "count")));
    else if (step.action == "ui")
        return sendToPlugin(f);
    else if (step.action == "expectSent")
        return expectSent(f);
    else if (step.action == "fly")
        fly(f);
    else if (step.action == "screenshot")
        return screenshot(f);
    else if (step.action == "expectLog")
        return expectLog(f);
    else if (step.action == "stop")
        stopPlugin();
    else
        throw std::runtime_error("Unknown action \"" + step.action + "\"");
    return true;
}

void Host::runFrames(int count) {
    for (int i = 0; i < count; ++i)
        frames_.runFrame();
}

void Host::startPlugin() {
    // What a frame of the stand-in costs without the plug-in (its own drawing in Mesa's software renderer).
    for (int i = 0; i < kBaselineFrames; ++i)
        baseline_.runFrame();
    before_ = FileSnapshot::take(options_.simulatorRoot);
    plugin_ = std::make_unique<PluginModule>(pluginRoot() / "lin_x64" / "Quorin.xpl");
    // start comes before enable, as in the simulator; if the plug-in refuses either, the step
    // throws and fails.
    if (!plugin_->start())
        throw std::runtime_error("The plug-in refused to start (see its log)");
    if (!plugin_->enable())
        throw std::runtime_error("The plug-in refused to be enabled (see its log)");
    fmt::print(options_.report, "   loaded {} ({})\n", plugin_->name(), plugin_->signature());
}

// disable comes before stop. reset unloads the binary before the second snapshot, so files written
// while shutting down are counted too.
void Host::stopPlugin() {
    plugin_->disable();
    plugin_->stop();
    plugin_.reset();
    written_ = FileSnapshot::take(options_.simulatorRoot).writtenSince(before_);
}

// The local reference is set at the aircraft so that its local coordinates start near zero. The
// plug-in is told a plane was loaded only after the position and model are set.
void Host::loadAircraft(const nlohmann::json& step) {
    if (!step.contains("acf") || !step["acf"].is_string())
        throw std::runtime_error("loadAircraft needs the aircraft file in \"acf\"");
    aircraft_ = {required(step, "latitude"), required(step, "longitude"), required(step, "elevation"),
                 static_cast<float>(required(step, "heading"))};
    simctl::setLocalReference(aircraft_.latitude, aircraft_.longitude);
    simctl::placeUserAircraft(aircraft_.latitude, aircraft_.longitude, aircraft_.elevation, aircraft_.heading);
    simctl::setUserAircraftModel(options_.simulatorRoot / step["acf"].get<std::string>());
    plugin_->receiveMessage(XPLM_MSG_PLANE_LOADED, nullptr);
}

// Polls the log after each quarter second of frames (15 frames at 60 a second) until it reports
// the airports done. It gives up after maxSeconds, which is 300 by default. A progress line is
// printed about once per second of wall time.
bool Host::waitForAirports(const nlohmann::json& step) {
    const double maxSeconds = step.value("maxSeconds", 300.0);
    const auto start = Clock::now();
    auto nextLine = start + std::chrono::seconds(1);
    while (true) {
        runFrames(static_cast<int>(framesPerSecond_ / 4));
        const LogSummary log = LogSummary::read(logFile());
        if (log.contains("Done loading airports.")) {
            indexTime_ = Clock::now() - start;
            // It counts as a warm start only when the log shows the default airports read from the
            // cache with no rebuild.
            warmStart_ = log.contains("loading default airports from cache...") &&
                         !log.contains("rebuilding default airports cache...");
            fmt::print(options_.report, "   airports ready after {:.2f} s ({})\n", std::chrono::duration<double>(*indexTime_).count(),
                       warmStart_ ? "warm start from the cache" : "indexed from the apt.dat files");
            return true;
        }
        const auto now = Clock::now();
        if (now - start > std::chrono::duration<double>(maxSeconds)) {
            fmt::print(options_.report, "   the airports were not ready within {} s\n", maxSeconds);
            return false;
        }
        if (now >= nextLine) {
            fmt::print(options_.report, "   indexing airports... {:.0f} s\n", std::chrono::duration<double>(now - start).count());
            std::fflush(stdout);
            nextLine += std::chrono::seconds(1);
        }
    }
}

// Sends the step's "send" object as JSON to the active UI engine. A message not in kQueryTypes
// gets one frame and a flush, and counts as passed. A query gets up to kReplyFrames frames until
// its reply is ready; if none comes, the step fails.
bool Host::sendToPlugin(const nlohmann::json& step) {
    if (!step.contains("send") || !step["send"].is_object())
        throw std::runtime_error("A ui step needs the message to send in \"send\"");
    const TavloEngine engine = tavloctl::activeEngine();
    if (!engine)
        throw std::runtime_error("The UI engine is not running");
    const std::string message = step["send"].dump();
    fmt::print(options_.report, "   UI -> plug-in: {}\n", message);
    const tavloctl::ReplyFuture reply = tavloctl::sendJson(engine, message);
    // The plug-in handles the message in its next flight loop; only the queries are answered.
    if (!kQueryTypes.contains(messageType(message))) {
        frames_.runFrame();
        tavloctl::flush(engine);
        return true;
    }
    // Each frame lets the plug-in handle the message in its flight loop, and flush passes its
    // reply on. The future is polled without waiting.
    for (int i = 0; i < kReplyFrames; ++i) {
        frames_.runFrame();
        tavloctl::flush(engine);
        if (reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            break;
    }
    if (reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        fmt::print(options_.report, "   the plug-in did not answer {}\n", message);
        return false;
    }
    const std::optional<tavloctl::Bytes>& answer = reply.get();
    if (answer && !answer->empty())
        fmt::print(options_.report, "   plug-in -> UI (reply): {}\n", tavloctl::text(*answer));
    return true;
}

// Looks only at messages after sentSeen_, newest first, and judges just the latest one of the
// wanted type. If that message lacks the text, the step fails even when an earlier one had it.
// sentSeen_ moves past it either way, so a later expectSent sees only newer messages.
bool Host::expectSent(const nlohmann::json& step) {
    const std::string wanted = step.value("messageType", std::string());
    const std::string text = step.value("contains", std::string());
    const std::vector<std::string> sent = tavloctl::receivedJson(tavloctl::activeEngine());
    // The latest such message since the last one looked at: the state the UI application ends up with.
    for (std::size_t i = sent.size(); i > sentSeen_; --i) {
        const std::string& message = sent[i - 1];
        if (messageType(message) != wanted)
            continue;
        // Messages longer than 400 characters are cut to 397 characters plus "...".
        fmt::print(options_.report, "   plug-in -> UI: {}\n", message.size() > 400 ? message.substr(0, 397) + "..." : message);
        sentSeen_ = i;
        if (message.find(text) != std::string::npos)
            return true;
        fmt::print(options_.report, "   expected it to contain {}\n", text);
        return false;
    }
    fmt::print(options_.report, "   expected the plug-in to send \"{}\"; it did not\n", wanted);
    return false;
}

// Moves the aircraft in a straight line of latitude, longitude and elevation, from where it is to
// the step's target, one frame per slice of time. The heading is the target's from the first
// frame. Two seconds at 60 frames a second gives 120 frames with t running from 1/120 to 1, so the
// last frame lands exactly on the target.
void Host::fly(const nlohmann::json& step) {
    const Position from = aircraft_;
    const Position to{required(step, "latitude"), required(step, "longitude"), required(step, "elevation"),
                      static_cast<float>(required(step, "heading"))};
    // At least one frame is run, so a zero or tiny "seconds" jumps straight to the target.
    const int count = std::max(1, static_cast<int>(required(step, "seconds") * framesPerSecond_));
    for (int i = 1; i <= count; ++i) {
        const double t = static_cast<double>(i) / count;
        aircraft_ = {from.latitude + (to.latitude - from.latitude) * t, from.longitude + (to.longitude - from.longitude) * t,
                     from.elevation + (to.elevation - from.elevation) * t, to.heading};
        // A flat estimate of the distance from the local reference. A degree of longitude shrinks
        // with the cosine of latitude, to about 55660 m at 60°. Beyond 20 km the reference is
        // moved under the aircraft.
        const double north = (aircraft_.latitude - simctl::referenceLatitude()) * kMetresPerDegree;
        const double east = (aircraft_.longitude - simctl::referenceLongitude()) * kMetresPerDegree *
                            std::cos(aircraft_.latitude * M_PI / 180.0);
        if (std::hypot(north, east) > kLocalFrameShiftMetres)
            simctl::setLocalReference(aircraft_.latitude, aircraft_.longitude);
        simctl::placeUserAircraft(aircraft_.latitude, aircraft_.longitude, aircraft_.elevation, aircraft_.heading);
        frames_.runFrame();
    }
}

// "of" picks the simulator window ("scene", the default) or the UI engine's last frame
// ("mainWindow"). The file defaults to "<of>.png" in the output folder.
bool Host::screenshot(const nlohmann::json& step) {
    const std::string of = step.value("of", std::string("scene"));
    const std::filesystem::path file = options_.outputFolder / step.value("file", of + ".png");
    bool written = false;
    if (of == "scene") {
        written = simctl::gl::writeWindowPng(file);
    } else if (of == "mainWindow") {
        const TavloEngine engine = tavloctl::activeEngine();
        if (engine) {
            // Flushes first so that the frame is the engine's latest. With no engine running,
            // nothing is written and the step fails.
            tavloctl::flush(engine);
            const tavloctl::Frame frame = tavloctl::lastFrame(engine);
            written = writeBgraPng(file, frame.width, frame.height, frame.bgra);
        }
    } else {
        throw std::runtime_error("A screenshot is of \"scene\" or \"mainWindow\", not \"" + of + "\"");
    }
    if (!written) {
        fmt::print(options_.report, "   could not write the screenshot {}\n", file.string());
        return false;
    }
    screenshots_.push_back(file.string());
    fmt::print(options_.report, "   screenshot {}\n", file.string());
    return true;
}

// Reads the log afresh each time, so everything the plug-in has written up to now counts.
bool Host::expectLog(const nlohmann::json& step) const {
    const std::string text = step.value("contains", std::string());
    if (LogSummary::read(logFile()).contains(text))
        return true;
    fmt::print(options_.report, "   expected the log to contain \"{}\"; it does not\n", text);
    return false;
}

// Reports the plug-in's share as the frame median minus the baseline median, floored at zero,
// taken as a part of the frame budget. At 60 frames a second the budget is 16.67 ms, so medians of
// 5 ms and 3 ms give a 2 ms share, which is 12 %.
void Host::printReport() const {
    const LogSummary log = LogSummary::read(logFile());
    const double budget = 1000.0 / framesPerSecond_;
    fmt::print(options_.report, "\n== report\n");
    fmt::print(options_.report, "frames run: {}\n", frames_.count());
    fmt::print(options_.report, "main-thread time per frame with the plug-in: median {:.3f} ms, 99th percentile {:.3f} ms, maximum "
               "{:.3f} ms (budget {:.1f} ms at {:.0f} frames a second)\n",
               milliseconds(frames_.median()), milliseconds(frames_.percentile99()), milliseconds(frames_.maximum()),
               budget, framesPerSecond_);
    const double share = std::max(0.0, milliseconds(frames_.median()) - milliseconds(baseline_.median()));
    fmt::print(options_.report, "the stand-in's own frame without the plug-in: median {:.3f} ms; the plug-in's share: median {:.3f} ms "
               "({:.2f} % of the budget; drawing done by Mesa's software renderer on the CPU included)\n",
               milliseconds(baseline_.median()), share, 100.0 * share / budget);
    // The counts come from the cache folder on disk, so they show what the plug-in has stored
    // there.
    const auto airports = countCachedAirports(pluginRoot() / "db" / "apt");
    if (airports)
        fmt::print(options_.report, "airports indexed: {} default, {} custom", airports->defaultAirports, airports->customAirports);
    else
        fmt::print(options_.report, "airports indexed: none (no cache)");
    if (indexTime_)
        fmt::print(options_.report, ", ready {:.2f} s after start ({})", std::chrono::duration<double>(*indexTime_).count(),
                   warmStart_ ? "warm start from the cache" : "indexed from the apt.dat files");
    // written_ is set only by stopPlugin and stays empty until then.
    fmt::print(options_.report, "\nfiles the plug-in wrote: {}\n", written_.size());
    for (const auto& file : written_)
        fmt::print(options_.report, "  {}\n", file.string());
    fmt::print(options_.report, "log lines by level:");
    for (const auto& [level, count] : log.linesByLevel)
        fmt::print(options_.report, " {} {}", level, count);
    fmt::print(options_.report, "\nwarnings and errors: {}\n", log.warningsAndErrors.size());
    for (const auto& line : log.warningsAndErrors)
        fmt::print(options_.report, "  {}\n", line);
    fmt::print(options_.report, "screenshots: {}\n", screenshots_.size());
    for (const auto& file : screenshots_)
        fmt::print(options_.report, "  {}\n", file);
    fmt::print(options_.report, "log: {}\n", logFile().string());
}

}  // namespace simhost

#pragma once
// The plug-in's release: logged at start and compared with the update manifest's build number.

namespace quorin::version {

inline constexpr const char* string = "1.0.0+2";
inline constexpr int buildNumber = 2;

}  // namespace quorin::version

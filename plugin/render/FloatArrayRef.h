#pragma once
// A float-array dataref of fixed length read into a fixed array: found by name once, read without
// allocating (the draw path reads matrices every frame). Main thread only.
#include <XPLMDataAccess.h>

#include <array>
#include <stdexcept>
#include <string>

namespace quorin {

template <std::size_t N>
class FloatArrayRef {
public:
    // Throws std::runtime_error when the simulator has no such dataref.
    explicit FloatArrayRef(const char* name) : handle_(XPLMFindDataRef(name)) {
        if (!handle_)
            throw std::runtime_error(std::string(name) + " not found in X-Plane's available Datarefs.");
    }
    // Elements the simulator does not fill stay 0.
    std::array<float, N> read() const {
        std::array<float, N> values{};
        XPLMGetDatavf(handle_, values.data(), 0, static_cast<int>(N));
        return values;
    }

private:
    XPLMDataRef handle_;
};

}  // namespace quorin

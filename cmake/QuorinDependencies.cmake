# Debian packages installed by scripts/install-deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(glm REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(X11 REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(LMDB REQUIRED IMPORTED_TARGET lmdb)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# LEMON ships a CMake config in some releases and only a pkg-config file in others.
pkg_check_modules(LEMON REQUIRED IMPORTED_TARGET lemon)

if(QUORIN_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QUORIN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Dear ImGui: Debian ships it as a static library with a pkg-config file.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

# Every third-party library comes from the system (scripts/install-deps.sh installs them).
find_package(Threads REQUIRED)
find_package(simdjson REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)

# Howard Hinnant's date/tz: headers plus the compiled tz database reader.
find_package(date CONFIG QUIET)
if(NOT TARGET date::date-tz)
  find_library(DATE_TZ_LIBRARY NAMES date-tz REQUIRED)
  add_library(date::date-tz UNKNOWN IMPORTED)
  set_target_properties(date::date-tz PROPERTIES IMPORTED_LOCATION ${DATE_TZ_LIBRARY})
endif()

# The programs allocate through jemalloc with settings compiled in (src/allocator_settings.cpp);
# not under the sanitizers, which bring an allocator of their own.
if(NOT QM_SANITIZE AND NOT QM_FUZZ)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
endif()

if(QM_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

if(QM_BUILD_UI)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Charts Network Svg Test)
  find_package(CLI11 CONFIG QUIET)
endif()

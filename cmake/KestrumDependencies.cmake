# System packages (installed by scripts/setup).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

find_path(FIREBIRD_INCLUDE_DIR ibase.h REQUIRED)
find_library(FIREBIRD_CLIENT_LIBRARY fbclient REQUIRED)
add_library(firebird::client UNKNOWN IMPORTED)
set_target_properties(firebird::client PROPERTIES
  IMPORTED_LOCATION ${FIREBIRD_CLIENT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})
# The engine's configuration folder (firebird.conf, plugins.conf, intl/): beside the client library
# in a packaged install (<libdir>/firebird/<version>), its parent in a self-contained one.
get_filename_component(FIREBIRD_LIBRARY_DIR "${FIREBIRD_CLIENT_LIBRARY}" DIRECTORY)
file(GLOB FIREBIRD_VERSION_DIRS LIST_DIRECTORIES true "${FIREBIRD_LIBRARY_DIR}/firebird/*")
find_path(FIREBIRD_ROOT_DIR plugins.conf PATHS ${FIREBIRD_VERSION_DIRS} "${FIREBIRD_LIBRARY_DIR}/.."
  NO_DEFAULT_PATH REQUIRED)

find_package(ODBC REQUIRED)
pkg_check_modules(nettle REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(pugixml REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(libffi REQUIRED IMPORTED_TARGET libffi)
# The process tests talk to the X server that the program under test shows its windows on.
pkg_check_modules(xcb REQUIRED IMPORTED_TARGET xcb)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)

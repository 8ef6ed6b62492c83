# Every third-party dependency is found here once, so folders only link targets.
# scripts/install-deps installs all of them from Debian's packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)  # the layer check

find_package(Qt5 5.15 REQUIRED COMPONENTS
  Core Gui Widgets DBus Sql Network Concurrent Xml PrintSupport Multimedia MultimediaWidgets Svg Test LinguistTools)
set(CMAKE_AUTOMOC OFF)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Boost REQUIRED CONFIG)
find_package(OpenMP REQUIRED)
find_package(OpenCV 4.6 REQUIRED COMPONENTS core imgproc videoio photo)
find_package(libjpeg-turbo REQUIRED CONFIG)
find_package(exiv2 REQUIRED CONFIG)       # no version: its version file demands an exact match
find_package(libheif REQUIRED CONFIG)     # likewise
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(OpenCL REQUIRED)

pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw_r)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(LENSFUN REQUIRED IMPORTED_TARGET lensfun)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

# Halide is used ahead of time only: generators run at build time, and product
# targets link Halide::Runtime, never libHalide (its LLVM clashes with PoCL's).
find_package(Halide 14 REQUIRED)

# The Qt modules every non-visual Qt library links.
set(LV_QT_CORE_LIBS Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Xml Qt5::Concurrent)

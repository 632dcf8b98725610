# scripts/install-dependencies names the Debian packages behind these.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Boost REQUIRED COMPONENTS filesystem)
find_package(ZLIB REQUIRED)
find_package(XercesC REQUIRED)
find_package(XalanC REQUIRED)

pkg_check_modules(Curl REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(Gsf REQUIRED IMPORTED_TARGET libgsf-1)
pkg_check_modules(Avcodec REQUIRED IMPORTED_TARGET libavcodec)
pkg_check_modules(Avutil REQUIRED IMPORTED_TARGET libavutil)
pkg_check_modules(Log4cplus REQUIRED IMPORTED_TARGET log4cplus)
pkg_check_modules(OpenJpeg REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(TurboJpeg REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(Zimg REQUIRED IMPORTED_TARGET zimg)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)


# `make package`: a .deb of the install rules (cmake/Install.cmake) through CPack, named
# talveros_VERSION_ARCH.deb. Its library dependencies are computed by dpkg-shlibdeps (dpkg-dev);
# ffmpeg is named by hand since it is a program the decode job runs, not a library.
set(TALVEROS_PACKAGE_MAINTAINER "TALVEROS developers <talveros@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the .deb")
set(TALVEROS_HOMEPAGE "https://github.com/talveros/talveros" CACHE STRING "Homepage field of the .deb")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talveros)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TALVEROS_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "host for rotating LED fan displays: convert, upload, remote-control")
# The summary is the synopsis line; CPack writes this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TALVEROS host drives a rotating LED fan display over the fan's own Wi-Fi
network: it shows the videos on the fan's card and the fan's state, sends
remote-control commands, converts ordinary videos into the fan's .BIN frame
format with an .mp3 sound companion, uploads them with progress, and changes
the fan's Wi-Fi name and password.
.
The package holds the desktop program talveros, the terminal front end
talveros-cli for scripts and batch conversion, and talveros-sim, an emulator
of the fan to try both without the hardware.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TALVEROS_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ffmpeg)
# The window's captions include Chinese texts; Qt's own catalogues translate its standard buttons and
# file dialog beside the program's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

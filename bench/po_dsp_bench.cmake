# FFTW is only the yardstick for po_fft here; nothing else links it.
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
target_link_libraries(${name} PRIVATE PkgConfig::FFTW3)

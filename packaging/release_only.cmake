# Read by cpack before it makes a package: only a release build without
# sanitizers is packaged.
if(NOT CPACK_VORN_RELEASE_BUILD)
  message(FATAL_ERROR "vorn packages are made from a release build without sanitizers "
                      "(configure with -DCMAKE_BUILD_TYPE=Release, without -DVORN_SANITIZE=ON)")
endif()

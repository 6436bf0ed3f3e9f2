# Read by cpack once per generator: the .deb installs under /usr, the archive unpacks into one
# folder holding games/ and share/.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
endif()

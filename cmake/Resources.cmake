# The app bundle: resources/ is copied next to the executables so base::Bundle finds it at bin/resources.
file(GLOB_RECURSE VANTOR_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(VANTOR_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bin/resources)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/resources.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VANTOR_BUNDLE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${VANTOR_BUNDLE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/resources.stamp
    DEPENDS ${VANTOR_RESOURCE_FILES}
    COMMENT "Copying the app bundle")
add_custom_target(vantor_resources ALL DEPENDS ${CMAKE_BINARY_DIR}/resources.stamp)

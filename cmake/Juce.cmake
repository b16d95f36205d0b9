# The framework: JUCE 8.0.6 from Debian trixie, fetched and unpacked into the build by
# fetch-juce8.sh (pinned by version and hash). The system keeps bookworm's JUCE 7.0.5, whose
# juceaide the JUCE 8 build scripts call.
set(TESSIVAL_JUCE8_FOLDER "${CMAKE_BINARY_DIR}/_juce8")
execute_process(
    COMMAND "${CMAKE_CURRENT_LIST_DIR}/fetch-juce8.sh" "${TESSIVAL_JUCE8_FOLDER}"
    OUTPUT_VARIABLE fetchOutput
    RESULT_VARIABLE fetchResult)
if(NOT fetchResult EQUAL 0)
    message(FATAL_ERROR "Could not provide JUCE 8.0.6 (see the fetch-juce8 messages above)")
endif()
string(STRIP "${fetchOutput}" fetchOutput)
string(REGEX REPLACE ".*\n" "" juce8ConfigDir "${fetchOutput}")
set(JUCE_DIR "${juce8ConfigDir}" CACHE PATH "JUCE's CMake package" FORCE)

find_package(JUCE 8.0.6 EXACT CONFIG REQUIRED)
set(TESSIVAL_JUCE_MODULES_DIR "${JUCE_MODULES_DIR}")
message(STATUS "JUCE ${JUCE_VERSION} from ${TESSIVAL_JUCE_MODULES_DIR}")
# A changed pin or framework patch must reach existing build folders too.
file(GLOB tessivalJucePatches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_LIST_DIR}/fetch-juce8.sh" ${tessivalJucePatches})

# The framework: Debian's JUCE package, found through its CMake config.
find_package(JUCE CONFIG REQUIRED)
set(TESSIVAL_JUCE_MODULES_DIR "${JUCE_MODULES_DIR}")
message(STATUS "JUCE ${JUCE_VERSION} from ${TESSIVAL_JUCE_MODULES_DIR}")

# Checked builds that ./tessival test runs beside the plain one:
#   address - AddressSanitizer with UndefinedBehaviorSanitizer (with clang also the fuzz targets)
#   thread  - ThreadSanitizer, for the tests where threads meet
set(TESSIVAL_SANITIZE "" CACHE STRING "Sanitizer build: address, thread, or empty")

if(TESSIVAL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize=vptr)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Coverage for libFuzzer everywhere; each fuzz target links the fuzzer's main itself.
        add_compile_options(-fsanitize=fuzzer-no-link)
        set(TESSIVAL_FUZZ ON)
    endif()
elseif(TESSIVAL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TESSIVAL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TESSIVAL_SANITIZE must be address, thread or empty")
endif()

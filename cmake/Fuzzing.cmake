# ORLENTA_FUZZ: the libFuzzer harnesses under fuzz/, with clang. Everything is built with
# coverage for the fuzzer and with AddressSanitizer and UndefinedBehaviorSanitizer; only the
# harness executables link libFuzzer itself (-fsanitize=fuzzer, in fuzz/).
if(ORLENTA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORLENTA_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

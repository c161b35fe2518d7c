# Tests of the Windows build, run under wine through the cross-compiling
# emulator. Wine takes a few seconds to list a program's tests the first time.
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS core)

# The Windows ports' own parts.
add_executable(windows_tests
  windows/error_numbers_test.cpp
  windows/file_system_test.cpp
  windows/pipe_reader_test.cpp
  windows/wide_text_test.cpp
)
target_link_libraries(windows_tests PRIVATE platform_windows stop GTest::gtest_main)
gtest_discover_tests(windows_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS windows)

# The release archive, unpacked and run.
add_test(NAME WindowsZip
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows_zip_test.sh ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(WindowsZip PROPERTIES TIMEOUT 120 LABELS package)

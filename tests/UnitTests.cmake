# The unit test programs: in-process, needing no terminal, wine, MPFR of the
# target or other user. tests/CMakeLists.txt builds them here (label unit);
# each cross tree (tests/cross/CMakeLists.txt) builds them for its
# architecture with GoogleTest from its source, and this machine's tree runs
# them there under qemu-user (label cross). Each tree brings its own
# sampler_add_test.
#
# sampler_native_only(program filter reason) names the tests of a program
# that run on this machine alone, and why; the tests that need MPFR as their
# reference are left out of the programs where it is missing
# (SAMPLER_MPFR_ORACLE, tests/six_byte_oracle.hpp), as in the cross trees.
set(sampler_unit_tests numeric_test text_test host_test console_test)
macro(sampler_native_only program filter reason)
  list(APPEND sampler_native_only_${program} ${filter})
  list(APPEND sampler_native_only_reasons "${program} ${filter}: ${reason}")
endmacro()

set(unit_dir ${CMAKE_CURRENT_LIST_DIR})
sampler_add_test(numeric_test
                 SOURCES ${unit_dir}/numeric_test.cpp ${unit_dir}/decimal_test.cpp
                         ${unit_dir}/fast_paths_test.cpp ${unit_dir}/uint128_test.cpp
                 LIBS sampler_numeric mpfr_oracle)
# It includes the number type's internal headers, which need its flags.
sampler_ieee_doubles(numeric_test)
sampler_add_test(text_test SOURCES ${unit_dir}/text_test.cpp LIBS sampler_text)
sampler_add_test(host_test SOURCES ${unit_dir}/host_test.cpp LIBS sampler_host)
sampler_add_test(console_test SOURCES ${unit_dir}/console_test.cpp ${unit_dir}/screen_fuzz.cpp
                 LIBS sampler_console)
# The C library loads its character set conversions (iconv's gconv modules)
# at run time, from files of the machine's own architecture: this machine
# has them for itself alone, so a statically linked program of another
# architecture under qemu-user knows no character set but UTF-8 and ASCII.
set(no_conversions "the target's iconv conversions are not on this machine")
sampler_native_only(host_test "Locale.CodesetFollowsTheLocaleVariables" ${no_conversions})
sampler_native_only(console_test "Cp866.GlyphsAgreeWithTheCLibraryAndMapBack" ${no_conversions})
sampler_native_only(console_test "TerminalEncoding.FollowsTheLocaleCharacterSet" ${no_conversions})
sampler_native_only(console_test "KeyDecoder.TakesTheEightBitStringEndOfASingleByteSet"
                    ${no_conversions})

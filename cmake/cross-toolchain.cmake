# The toolchain file of every build for another machine: the cross builds for
# other Linux architectures use it as it is, with the system, the processor
# and the compilers given on the command line, and the Windows toolchain file
# includes it.
#
# The flags in the environment (CFLAGS, CXXFLAGS, CPPFLAGS, LDFLAGS, as
# `eval "$(dpkg-buildflags --export=sh)"` sets them) are the build machine's:
# they are written for its compiler and linker, and another target's may
# refuse them (mingw's linker knows no -z relro, an ARM compiler no
# -fcf-protection). CMake would take them as the first flags of every
# compile and link, so they are dropped here, for this configuration and
# its checks alike. Flags meant for the target go on the command line
# (-DCMAKE_CXX_FLAGS=...).
foreach(variable IN ITEMS CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  unset(ENV{${variable}})
endforeach()

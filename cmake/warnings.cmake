# wurlo_warnings: the warning flags every project target carries.
add_library(wurlo_warnings INTERFACE)
target_compile_options(wurlo_warnings INTERFACE -Wall -Wextra -Wpedantic)
# g++ 12 reports overlapping copies inside std::string assignments at -O3
# that cannot happen (a known false alarm of that release); it would make
# optimised builds fail under -Werror.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(wurlo_warnings INTERFACE -Wno-restrict)
endif()
if(WURLO_WERROR)
  target_compile_options(wurlo_warnings INTERFACE -Werror)
endif()

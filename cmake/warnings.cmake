# wurlo_warnings: the warning flags every project target carries.
add_library(wurlo_warnings INTERFACE)
target_compile_options(wurlo_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(WURLO_WERROR)
  target_compile_options(wurlo_warnings INTERFACE -Werror)
endif()

# ASan and UBSan for every target of the project when WURLO_SANITIZE is on.
if(WURLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

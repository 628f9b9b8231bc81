# Writes OUT, a C++ file that holds each of the page's files as bytes and
# the table findWebAsset looks them up in. Run at build time with
# -DOUT=... -DLIST=FILE (cmake -P), FILE setting ASSETS to entries
# "URLPATH|TYPE|FILE", so that a changed asset is built in again without a
# configure step.
include("${LIST}")
set(defs "")
set(rows "")
set(n 0)
foreach(entry IN LISTS ASSETS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 url)
  list(GET parts 1 type)
  list(GET parts 2 file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND defs "const char kAsset${n}[] = {${bytes} 0};\n")
  string(APPEND rows "    {\"${url}\", \"${type}\", std::string_view(kAsset${n}, ${size})},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUT}.new" "// Made by src/web/embed_assets.cmake; do not edit.\n#include \"web/web_assets.h\"\n\n#include <iterator>\n\nnamespace wurlo::web {\nnamespace {\n${defs}\nconst WebAsset kAssets[] = {\n${rows}};\n\n}  // namespace\n\nconst WebAsset* findWebAsset(std::string_view path) {\n    for (const WebAsset& a : kAssets)\n        if (a.path == path) return &a;\n    return nullptr;\n}\n\n}  // namespace wurlo::web\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")

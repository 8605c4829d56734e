# Turns files into a C++ source that registers them with the program at
# start-up: form definitions (*.form, registered under the class of their
# root component) and pictures (*.bmp, registered under their base name).
#   cmake -DOUTPUT=out.cpp -DINPUTS="a.form;b.bmp" -P Embed.cmake
set(body "")
set(calls "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(stem "${input}" NAME_WE)
  get_filename_component(ext "${input}" EXT)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char data${index}[] = {${bytes}};\n")
  if(ext STREQUAL ".form")
    string(APPEND calls "    RegisterFormDefinition(std::string(reinterpret_cast<const char*>(data${index}), ${size}));\n")
  else()
    string(APPEND calls "    RegisterResource(\"${stem}\", data${index}, ${size});\n")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the program's form definitions and pictures; do not edit.
#include \"FormDef.h\"
#include <string>
namespace {
${body}
struct Registrar {
  Registrar()
  {
${calls}  }
};
} // namespace
void RegisterEmbeddedResources()
{
  static Registrar registrar;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)

# lq_forms_embed(<target> <form file>...)
#
# Compiles form files into <target>: each file becomes a generated source that registers its
# text, at start-up, under the file's base name (frmOptions.lqf registers "frmOptions"), where
# forms::Form("frmOptions") finds it. Name each file after the form it describes. Use it on an
# executable or a shared library: a static library could drop the unreferenced registrations.
function(lq_forms_embed target)
  foreach(file IN LISTS ARGN)
    get_filename_component(abs "${file}" ABSOLUTE)
    get_filename_component(name "${file}" NAME_WE)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/lq_forms_embedded/${name}.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${abs} -DOUTPUT=${out} -DNAME=${name}
              -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LqEmbedFormFile.cmake"
      DEPENDS "${abs}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LqEmbedFormFile.cmake"
      COMMENT "Embedding form ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
  endforeach()
endfunction()

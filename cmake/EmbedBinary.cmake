# lq_embed_binary(<target> <symbol> <file>)
#
# Compiles a file into <target> as bytes, reachable as
#   extern const std::span<const std::uint8_t> <symbol>;
set(LQ_EMBED_BINARY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedBinaryFile.cmake)

function(lq_embed_binary target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNAME=${symbol}
            -P ${LQ_EMBED_BINARY_SCRIPT}
    DEPENDS ${abs} ${LQ_EMBED_BINARY_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

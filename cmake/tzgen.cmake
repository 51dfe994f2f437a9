# tazvel_generate(<schema word> <variable>): runs the binding generator over
# schema/<word> and the expected-surface table reference/surface/<word> (the
# reference runtime's entries) into gen/<word> of the build tree and sets <variable>_MODULE
# (the module's C++ units) and <variable>_REFERENCE (the reference runtime's
# per-type entries). Any schema change reconfigures, so the list of units
# follows the namespaces and files the schema declares. The generator
# rewrites only the files whose text changed, and the build restats them:
# an edit recompiles the units it changed and those including a header it
# changed.
function(tazvel_generate word variable)
  set(schema ${CMAKE_SOURCE_DIR}/schema/${word})
  set(out ${CMAKE_BINARY_DIR}/gen/${word})
  # Re-globbed at every build: a schema file added or removed anywhere in
  # the folder reconfigures, so the list of units follows the namespaces.
  # A schema may use another (its value types), so every schema is an input,
  # and so is every table.
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/schema/*.tzs
       ${CMAKE_SOURCE_DIR}/reference/surface/*.surface)
  file(GLOB generator CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/tzgen/*.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs} ${generator})
  execute_process(COMMAND ${Python3_EXECUTABLE} -m tzgen ${schema} ${out} --list
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tools
                  OUTPUT_VARIABLE files ERROR_VARIABLE error RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  set(stamp ${out}/.stamp)
  # The list of schema files, rewritten only when it changes: a removed file
  # leaves every remaining input older than the stamp, so the list itself is
  # an input too.
  string(REPLACE ";" "\n" listing "${inputs}")
  file(CONFIGURE OUTPUT ${out}/.inputs CONTENT "${listing}\n")
  add_custom_command(OUTPUT ${stamp} BYPRODUCTS ${files}
                     COMMAND ${Python3_EXECUTABLE} -m tzgen ${schema} ${out}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tools
                     DEPENDS ${inputs} ${out}/.inputs ${generator}
                     COMMENT "Generating the ${word} bindings")
  add_custom_target(tzgen_${word} DEPENDS ${stamp})
  set(module_units ${files})
  list(FILTER module_units INCLUDE REGEX "/(ns_[^/]+|generic[^/]*|registration|byvalue|reverse)\\.cpp$")
  set(reference_units ${files})
  list(FILTER reference_units INCLUDE REGEX "/(ref_[^/]+|reference)\\.cpp$")
  # Generated units are many small template instantiations: no debug info.
  set_source_files_properties(${files} PROPERTIES GENERATED TRUE COMPILE_OPTIONS -g0)
  set(${variable}_MODULE ${module_units} PARENT_SCOPE)
  set(${variable}_REFERENCE ${reference_units} PARENT_SCOPE)
  set(${variable}_DIR ${out} PARENT_SCOPE)
endfunction()

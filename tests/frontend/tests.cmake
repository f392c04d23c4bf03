# The whole-program play scripts run through the playscript tool's core.
if(TARGET test_frontend AND TARGET playscript_core)
  target_link_libraries(test_frontend PRIVATE playscript_core)
endif()
# The play-script tool itself, run as its own process.
if(TARGET test_frontend AND TARGET playscript)
  add_dependencies(test_frontend playscript)
  target_compile_definitions(test_frontend PRIVATE PLAYSCRIPT_PROGRAM="$<TARGET_FILE:playscript>"
                                                   PLAYSCRIPT_DATA_DIR="${CMAKE_BINARY_DIR}")
endif()

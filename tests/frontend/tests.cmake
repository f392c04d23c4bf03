# The whole-program play scripts run through the playscript tool's core.
if(TARGET test_frontend AND TARGET playscript_core)
  target_link_libraries(test_frontend PRIVATE playscript_core)
endif()

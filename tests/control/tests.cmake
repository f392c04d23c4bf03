# The control suite drives whole matches through the headless match runner.
if(TARGET test_control AND TARGET playscript_core)
  target_link_libraries(test_control PRIVATE playscript_core)
endif()

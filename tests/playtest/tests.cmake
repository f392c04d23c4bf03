# The playtest suite plays whole matches through the headless match runner.
if(TARGET test_playtest AND TARGET playscript_core)
  target_link_libraries(test_playtest PRIVATE playscript_core)
endif()

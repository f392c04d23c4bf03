# The scene suite also draws matches through the headless match runner.
if(TARGET test_scene AND TARGET playscript_core)
  target_link_libraries(test_scene PRIVATE playscript_core)
endif()

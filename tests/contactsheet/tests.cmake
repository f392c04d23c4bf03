# The contact sheet test drives the tool's rendering core.
if(TARGET test_contactsheet AND TARGET contactsheet_core)
  target_link_libraries(test_contactsheet PRIVATE contactsheet_core)
endif()

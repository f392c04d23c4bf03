# The app suite also starts the built program itself, from a folder of its own.
if(TARGET test_app AND TARGET brickmoor)
  add_dependencies(test_app brickmoor)
  target_compile_definitions(test_app PRIVATE BRICKMOOR_PROGRAM="$<TARGET_FILE:brickmoor>")
endif()

# The data generator's own tests: the data are reproducible byte for byte, and every file
# passes the generator's checks (formats, closed meshes, sizes the rules rely on).
set(DATAGEN_MAIN ${CMAKE_SOURCE_DIR}/tools/datagen/main.py)
add_test(NAME datagen_reproducible
  COMMAND ${Python3_EXECUTABLE} ${DATAGEN_MAIN} --out ${CMAKE_BINARY_DIR}/datagen_repro/Data
          --manifest ${CMAKE_CURRENT_LIST_DIR}/manifest.sha256)
foreach(check present blueprints meshes models textures sounds)
  add_test(NAME datagen_check_${check}
    COMMAND ${Python3_EXECUTABLE} ${DATAGEN_MAIN} --verify ${CMAKE_BINARY_DIR}/Data --checks check_${check})
endforeach()
# The checks themselves fail on damaged copies of the data.
add_test(NAME datagen_checks_catch_damage
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/datagen/test_checks.py ${CMAKE_BINARY_DIR}/Data)

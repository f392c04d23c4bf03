# Folders include only their own layer and the layers below, and neither the game nor the backends
# include the test harness (docs/ARCHITECTURE.md), however an include is written: the check takes
# each file's includes from the compiler, with the build's flags (compile_commands.json), and is
# tried on small trees of its own first.
add_test(NAME layer_order_self_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py --self-test)
add_test(NAME layer_order COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py ${CMAKE_SOURCE_DIR} --build ${CMAKE_BINARY_DIR})

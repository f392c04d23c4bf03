# The include layers (docs/ARCHITECTURE.md), with each file's includes as the compiler runs them with
# the build's flags (compile_commands.json): folders include only their own layer and the layers
# below but for the hand-offs, neither the game nor the backends include the test harness, and the
# game includes no SDL, OpenGL or EGL header itself. Every folder the build compiles into the game
# is judged, and a game source in no layer fails. The check is tried on small trees of its own first,
# with its command line: a root that is no tree of the project, or a malformed call, is a usage error.
add_test(NAME layer_order_self_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py --self-test)
add_test(NAME layer_order COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py ${CMAKE_SOURCE_DIR} --build ${CMAKE_BINARY_DIR})

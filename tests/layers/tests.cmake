# Folders include only their own layer and the layers below, and neither the game nor the backends
# include the test harness (docs/ARCHITECTURE.md), however an include is written; the check is tried
# on a small tree of its own first.
add_test(NAME layer_order_self_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py --self-test)
add_test(NAME layer_order COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py ${CMAKE_SOURCE_DIR})

# Folders include only their own layer and the layers below (docs/ARCHITECTURE.md); the check is
# tried on a small tree of its own first.
add_test(NAME layer_order_self_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py --self-test)
add_test(NAME layer_order COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py ${CMAKE_SOURCE_DIR})

# Options for `cmake --graphviz=FILE`: the graph shows the program's own
# targets and how they link. Test programs are left out; the test discovery
# step runs each test program after its build, which the graph would draw as
# a dependency of the program on itself.
set(GRAPHVIZ_IGNORE_TARGETS ".*_tests$" "GTest::.*")

# The growing text and the buffered sink the command and the page write
# through, on both builds.
add_layer_gtest(buffer_test)

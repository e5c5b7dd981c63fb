# The response's searches against brute force over the same model: the
# worst return loss to the bit over every sweep point, the peak and the
# band's edges, across the band, the resistors and the Qs, on both builds.
add_layer_gtest(response_test)

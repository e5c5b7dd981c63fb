#include <gtest/gtest.h>
TEST(Vna, Placeholder) {}

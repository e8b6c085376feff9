// main() of the deck panel tests: a QApplication on the offscreen platform
// exists for the whole run, as it does in the program.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The main of the tests that drive the program's windows through a day's work: the
// practitioner's screen of 1280x1024, on which the item manager's tool bar shows its filter box
// whole, without a display.
#include "tests/toolkit/offscreenscreen.h"
#include "tests/toolkit/tempfolder.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const testfiles::TempFolder folder;
    useoffscreenscreen(folder.path, 1280, 1024);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The main of every widget test: windows without a display, one application object.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Before the application object exists: it picks its platform when it is made.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

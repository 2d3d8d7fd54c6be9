#pragma once

#include <QTest>

// The tests of one folder are built into one program; CTest names the test
// to run as the program's first argument. Each test source ends with one of
// the four macros below in place of QtTest's QTEST_*MAIN, which registers
// the test under its class name instead of defining main. The test then
// runs as it would in a program of its own: the same application object,
// the same initMain, argv[0] its own name (so application name, settings
// and folders derived from it stay apart from its neighbours').
namespace testmain {

using Run = int (*)(int argc, char *argv[]);

// Registers run under name; made by the macros, at start-up.
struct Registration {
    Registration(const char *name, Run run);
};

// Runs the test named by argv[1] with the arguments after it; lists the
// tests and returns 2 for a name that is not there.
int runNamed(int argc, char *argv[]);

} // namespace testmain

// The application object is named in the macro, as the Qt module the test
// itself reaches would have chosen it for QTEST_MAIN: a test that reaches
// Qt Widgets makes a QApplication, one that reaches Qt Gui a
// QGuiApplication, any other a QCoreApplication (GUILESS).
#include <QCoreApplication>
#if defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#endif

#define ARCHIVON_TEST_REGISTER(TestObject, ...)                                                                       \
    namespace {                                                                                                        \
    int run_##TestObject(int argc, char *argv[])                                                                       \
    {                                                                                                                  \
        QTest::Internal::callInitMain<TestObject>();                                                                   \
        __VA_ARGS__                                                                                                    \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }                                                                                                                  \
    const testmain::Registration registration_##TestObject(#TestObject, run_##TestObject);                             \
    }

#define ARCHIVON_TEST_APPLICATION(Application) Application app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true);
#define ARCHIVON_TEST_WIDGETS_MAIN(TestObject) ARCHIVON_TEST_REGISTER(TestObject, ARCHIVON_TEST_APPLICATION(QApplication))
#define ARCHIVON_TEST_GUI_MAIN(TestObject) ARCHIVON_TEST_REGISTER(TestObject, ARCHIVON_TEST_APPLICATION(QGuiApplication))
#define ARCHIVON_TEST_GUILESS_MAIN(TestObject)                                                                        \
    ARCHIVON_TEST_REGISTER(TestObject, ARCHIVON_TEST_APPLICATION(QCoreApplication))
#define ARCHIVON_TEST_APPLESS_MAIN(TestObject) ARCHIVON_TEST_REGISTER(TestObject)

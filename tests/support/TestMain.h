#pragma once

#include <QTest>

// The tests of one folder are built into one program; CTest names the test
// to run as the program's first argument. Each test source ends with one of
// the three macros below in place of QtTest's QTEST_*MAIN, which registers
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

// What kind of application object ARCHIVON_TEST_MAIN makes follows the Qt
// modules the test itself links, as QTEST_MAIN does; the build says which
// (the program links the union of its tests' modules).
#if defined(ARCHIVON_TEST_WIDGETS)
#include <QApplication>
#define ARCHIVON_TEST_APPLICATION QApplication
#elif defined(ARCHIVON_TEST_GUI)
#include <QGuiApplication>
#define ARCHIVON_TEST_APPLICATION QGuiApplication
#else
#include <QCoreApplication>
#define ARCHIVON_TEST_APPLICATION QCoreApplication
#endif

#define ARCHIVON_TEST_REGISTER(TestObject, ...)                                                                       \
    namespace {                                                                                                        \
    int runRegisteredTest(int argc, char *argv[])                                                                      \
    {                                                                                                                  \
        QTest::Internal::callInitMain<TestObject>();                                                                   \
        __VA_ARGS__                                                                                                    \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }                                                                                                                  \
    const testmain::Registration registeredTest(#TestObject, runRegisteredTest);                                       \
    }

#define ARCHIVON_TEST_MAIN(TestObject)                                                                                \
    ARCHIVON_TEST_REGISTER(TestObject, ARCHIVON_TEST_APPLICATION app(argc, argv);                                     \
                           app.setAttribute(Qt::AA_Use96Dpi, true);)
#define ARCHIVON_TEST_GUILESS_MAIN(TestObject)                                                                        \
    ARCHIVON_TEST_REGISTER(TestObject, QCoreApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true);)
#define ARCHIVON_TEST_APPLESS_MAIN(TestObject) ARCHIVON_TEST_REGISTER(TestObject)
